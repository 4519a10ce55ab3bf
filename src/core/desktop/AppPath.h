#pragma once

#include <string>

// The folder that holds the running program, without a trailing "/".
std::string AppPath();

// The folder of the program's data (themes, sounds, pictures, banner and start pages): the
// shared data folder of an installation, or the program's own folder in the build tree.
std::string DataPath();

// A picture of one of the three themes (a number outside them is the first): Back, Refresh...
std::string ThemeFile(int theme, const char *name);

// The program file itself, in the folder AppPath names.
std::string ProgramFile();

// Whether the package manager installed the program (under /usr, outside /usr/local).
bool IsPackageManaged();

// Tests and tools may point the program at another install-shaped folder.
void SetAppPathOverride(const std::string &folder);

// The user's folders, as the desktop names them ($XDG_CONFIG_HOME and kin, else under $HOME).
std::string ConfigHome();
std::string DataHome();
std::string CacheHome();
std::string HomeFolder();

bool IsFolder(const std::string &path);
bool IsFile(const std::string &path);
