/*
 * Keeps settings in one INI file per StoreApp value, inside a folder whose name is derived from
 * the installation's path. Reads and writes go through file(), which loads an INI file the first
 * time it is asked for and holds it in memory from then on. Writes change only that copy until
 * flush() or the destructor saves it.
 */
#include "SettingsStore.h"

#include "AppPath.h"
#include "IniFile.h"

#include <QCryptographicHash>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace {
// Indexed by the StoreApp value, so the order must match the enum; a new value needs an entry here
// and a slot in m_files.
const char *const applicationSuffixes[] = {"Initialize Variables", "Download List", "Sound Options"};
}

SettingsStore::SettingsStore(const QString &appFolder)
    : m_appFolder(appFolder.isEmpty() ? AppPath() : appFolder)
{
}

SettingsStore::~SettingsStore()
{
    // The result is dropped here, so a caller who must know whether saving worked calls flush()
    // beforehand.
    flush();
}

QString SettingsStore::applicationName(const QString &appFolder, StoreApp app)
{
    return appFolder + QStringLiteral("/Settings/")
        + QLatin1String(applicationSuffixes[static_cast<int>(app)]);
}

QString SettingsStore::filePath(const QString &appFolder, StoreApp app)
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/kestrova-vantorell/");
    // One folder per installation, named after the installation's own folder. A name too
    // long for the file system (a deep or non-Latin path: each such byte takes three
    // characters) becomes a readable start and a hash of the whole path, stable per path.
    QString installation = QString::fromLatin1(QUrl::toPercentEncoding(appFolder, " "));
    // The encoded name is plain ASCII, so its character count is also its byte count. A shortened
    // name has at most 120 + 1 + 32 = 153 characters.
    constexpr int MaxName = 200;
    if (installation.size() > MaxName) {
        int cut = 120;
        // With a % at 118, a cut at 120 would split its %XX; the loop steps back to 118, just
        // before it.
        while (cut > 0 && installation.lastIndexOf(QLatin1Char('%'), cut - 1) >= cut - 2)
            --cut; // never inside a %XX
        installation = installation.left(cut) + QLatin1Char('-')
            + QString::fromLatin1(QCryptographicHash::hash(appFolder.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    }
    return root + installation + QStringLiteral("/Settings/")
        + QLatin1String(applicationSuffixes[static_cast<int>(app)]) + QStringLiteral(".ini");
}

IniFile &SettingsStore::file(StoreApp app)
{
    std::unique_ptr<IniFile> &slot = m_files[static_cast<int>(app)];
    if (!slot) {
        slot = std::make_unique<IniFile>(filePath(m_appFolder, app));
        slot->load();
    }
    return *slot;
}

QString SettingsStore::read(StoreApp app, const QString &section, const QString &key,
                            const QString &defaultText)
{
    return file(app).value(section, key, defaultText);
}

int SettingsStore::keyCount(StoreApp app, const QString &section)
{
    return file(app).keyCount(section);
}

void SettingsStore::write(StoreApp app, const QString &section, const QString &key, const QString &text)
{
    file(app).setValue(section, key, text);
}

bool SettingsStore::flush()
{
    bool ok = true;
    for (std::unique_ptr<IniFile> &slot : m_files) {
        // save() stands before ok so that one failed file does not keep the later ones from being
        // saved.
        if (slot && slot->isDirty())
            ok = slot->save() && ok;
    }
    return ok;
}
