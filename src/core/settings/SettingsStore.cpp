/*
 * Maps an application, section and key to one INI file per application, in a folder named after
 * the installation path. read(), keyCount() and write() go through file(), which opens and loads a
 * file on first use. Writes stay in memory until flush() or the destructor.
 */
#include "SettingsStore.h"

#include "core/desktop/AppPath.h"
#include "IniFile.h"

#include <glib.h>

namespace {
// In the order of StoreApp, whose values index this list and m_files.
const char *const applicationSuffixes[] = {"Initialize Variables", "Download List", "Sound Options"};

// Every byte but the unreserved ones and the blank as %XX, as the folder was always named.
std::string percentEncoded(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Unsigned, so that a byte above 0x7F gives valid indexes into the digit table.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
            || b == '_' || b == '~' || b == ' ') {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0xF];
        }
    }
    return out;
}
}

SettingsStore::SettingsStore(const std::string &appFolder)
    : m_appFolder(appFolder.empty() ? AppPath() : appFolder)
{
}

SettingsStore::~SettingsStore()
{
    flush();
}

std::string SettingsStore::installationFolderName(const std::string &appFolder)
{
    // A name too long for the file system (a deep or non-Latin path: each such byte takes
    // three characters) becomes a readable start and a hash of the whole path.
    std::string name = percentEncoded(appFolder);
    // The limit counts encoded characters. A longer name ends up with at most 120 + 1 + 32 = 153.
    constexpr size_t MaxName = 200;
    if (name.size() > MaxName) {
        size_t cut = 120;
        // With a '%' at 118, cut goes from 120 to 118 and drops the whole triple; one ending at
        // 119 is kept, as its '%' stands at 117.
        while (cut > 0) { // never inside a %XX
            const size_t percent = name.rfind('%', cut - 1);
            if (percent == std::string::npos || percent < cut - 2)
                break;
            --cut;
        }
        gchar *digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar *>(appFolder.data()),
                                                    appFolder.size());
        name = name.substr(0, cut) + '-' + std::string(digest).substr(0, 32);
        g_free(digest);
    }
    return name;
}

std::string SettingsStore::filePath(const std::string &appFolder, StoreApp app)
{
    return ConfigHome() + "/kestrova-vantorell/" + installationFolderName(appFolder) + "/Settings/"
        + applicationSuffixes[static_cast<int>(app)] + ".ini";
}

// Loading comes before the first write too, so that saving keeps the entries already in the file.
IniFile &SettingsStore::file(StoreApp app)
{
    std::unique_ptr<IniFile> &slot = m_files[static_cast<int>(app)];
    if (!slot) {
        slot = std::make_unique<IniFile>(filePath(m_appFolder, app));
        slot->load();
    }
    return *slot;
}

std::string SettingsStore::read(StoreApp app, const std::string &section, const std::string &key,
                                const std::string &defaultText)
{
    return file(app).value(section, key, defaultText);
}

int SettingsStore::keyCount(StoreApp app, const std::string &section)
{
    return file(app).keyCount(section);
}

void SettingsStore::write(StoreApp app, const std::string &section, const std::string &key, const std::string &text)
{
    file(app).setValue(section, key, text);
}

bool SettingsStore::flush()
{
    bool ok = true;
    for (std::unique_ptr<IniFile> &slot : m_files)
        if (slot && slot->isDirty())
            ok = slot->save() && ok;
    return ok;
}

// Changes not yet flushed are dropped along with the files.
void SettingsStore::reload()
{
    for (std::unique_ptr<IniFile> &slot : m_files)
        slot.reset();
}
