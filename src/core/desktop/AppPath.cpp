/*
 * Works out where the program, its data files and the user's own folders are. Paths start from the
 * running executable or from an override, and user folders from environment variables with
 * fallbacks. Nothing but the override is remembered, so each call looks again and a changed
 * override or environment takes effect at once.
 */
#include "AppPath.h"

#include "BuildSettings.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string &overridePath()
{
    static std::string path;
    return path;
}

std::string cleanPath(std::string path)
{
    // Stops at one character so that "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string canonical(const std::string &path)
{
    char resolved[PATH_MAX];
    // realpath fails for a path that does not exist; the path then comes back unresolved.
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string environmentFolder(const char *name, const char *fallbackUnderHome)
{
    const char *value = std::getenv(name);
    // An unset, empty or relative value is ignored in favour of the folder under home.
    if (value && value[0] == '/')
        return cleanPath(value);
    return HomeFolder() + fallbackUnderHome;
}
}

void SetAppPathOverride(const std::string &folder)
{
    // An empty folder lifts the override again.
    overridePath() = folder;
}

namespace {
std::string runningFile()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink writes no terminating zero, so the length comes from n.
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}
}

std::string ProgramFile()
{
    const std::string running = runningFile();
    // An override changes the folder only; the file name is still that of the running executable.
    return AppPath() + "/" + running.substr(running.rfind('/') + 1);
}

std::string AppPath()
{
    if (!overridePath().empty())
        return cleanPath(overridePath());
    const std::string program = runningFile();
    const size_t slash = program.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : program.substr(0, slash);
}

std::string DataPath()
{
    const std::string app = AppPath();
    const std::string installed = canonical(app + "/" KV_DATA_FROM_APP);
    // The Themes folder decides: without one at the installed place, data is looked for beside the
    // program.
    return IsFolder(installed + "/Themes") ? installed : app;
}

std::string ThemeFile(int theme, const char *name)
{
    // A theme number outside 0 to 2 falls back to theme 0; whether the file exists is left to the
    // caller.
    if (theme < 0 || theme > 2)
        theme = 0;
    return DataPath() + "/Themes/Theme" + std::to_string(theme) + "/" + name + ".svg";
}

bool IsPackageManaged()
{
    // Links are resolved first, so a program reached through a link into /usr/ counts too.
    // /usr/local/ is excluded.
    const std::string folder = canonical(AppPath());
    return folder.rfind("/usr/", 0) == 0 && folder.rfind("/usr/local/", 0) != 0;
}

std::string HomeFolder()
{
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/')
        return cleanPath(home);
    const passwd *entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? std::string(entry->pw_dir) : std::string("/");
}

std::string ConfigHome()
{
    return environmentFolder("XDG_CONFIG_HOME", "/.config");
}

std::string DataHome()
{
    return environmentFolder("XDG_DATA_HOME", "/.local/share");
}

std::string CacheHome()
{
    return environmentFolder("XDG_CACHE_HOME", "/.cache");
}

bool IsFolder(const std::string &path)
{
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder; a failed lookup of any kind
    // gives false.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
