/*
 * Saves the open windows to an INI file and reads them back. The Session section holds the running
 * flag and the number of windows; Window1, Window2 and so on hold one window each. Reading and
 * writing apply the same address check and the same limit of MaxWindows.
 */
#include "SessionFile.h"

#include "core/desktop/AppPath.h"
#include "core/settings/IniFile.h"
#include "core/text/Text.h"

#include <cerrno>
#include <cstdio>
#include <glib/gstdio.h>

namespace {
constexpr size_t MaxAddressBytes = 8192;

// Without a colon the whole address is compared as the scheme and refused, and so is an empty
// address.
bool restorable(const std::string &address)
{
    const std::string scheme = text::AsciiLower(address.substr(0, address.find(':')));
    return address.size() <= MaxAddressBytes && (scheme == "http" || scheme == "https" || scheme == "file");
}

int number(const IniFile &file, const std::string &section, const std::string &key)
{
    // std::stoi throws on text that is no number and on one too large for an int; both read as 0.
    try {
        return std::stoi(file.value(section, key, "0"));
    } catch (...) {
        return 0;
    }
}
}

std::string SessionFile::DefaultPath()
{
    return DataHome() + "/kestrova-vantorell/Session.ini";
}

SavedSession SessionFile::Read() const
{
    IniFile file(m_path);
    file.load();
    SavedSession session;
    session.running = file.value("Session", "Running", "0") == "1";
    const int count = number(file, "Session", "Windows");
    // Sections count from 1. One with a refused address is skipped and does not use up a place
    // among MaxWindows.
    for (int i = 1; i <= count && session.windows.size() < MaxWindows; ++i) {
        const std::string section = "Window" + std::to_string(i);
        SavedWindow window;
        window.address = file.value(section, "Address", "");
        if (!restorable(window.address))
            continue;
        window.x = number(file, section, "X");
        window.y = number(file, section, "Y");
        window.width = number(file, section, "Width");
        window.height = number(file, section, "Height");
        window.maximised = file.value(section, "Maximised", "0") == "1";
        session.windows.push_back(window);
    }
    return session;
}

bool SessionFile::Write(const SavedSession &session) const
{
    gchar *folder = g_path_get_dirname(m_path.c_str());
    g_mkdir_with_parents(folder, 0700);
    g_free(folder);
    IniFile file(m_path); // written whole: nothing of an older session is left in it
    file.setValue("Session", "Running", session.running ? "1" : "0");
    int written = 0;
    for (const SavedWindow &window : session.windows) {
        if (!restorable(window.address) || size_t(written) >= MaxWindows)
            continue;
        // The number rises only for windows that are kept, so the sections have no gaps: of three
        // windows with the second refused, Window1 and Window2 are written.
        const std::string section = "Window" + std::to_string(++written);
        file.setValue(section, "Address", window.address);
        file.setValue(section, "X", std::to_string(window.x));
        file.setValue(section, "Y", std::to_string(window.y));
        file.setValue(section, "Width", std::to_string(window.width));
        file.setValue(section, "Height", std::to_string(window.height));
        file.setValue(section, "Maximised", window.maximised ? "1" : "0");
    }
    // Set after the loop, when the number of windows kept is known.
    file.setValue("Session", "Windows", std::to_string(written));
    if (!file.save())
        return false;
    g_chmod(m_path.c_str(), 0600); // the addresses of the user's pages
    return true;
}

bool SessionFile::Remove() const
{
    // A file that is not there counts as removed.
    return g_remove(m_path.c_str()) == 0 || errno == ENOENT;
}
