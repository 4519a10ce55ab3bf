#pragma once

#include <QString>

// The folder that holds the running program, without a trailing "/".
QString AppPath();

// The folder of the program's data (themes, sounds, pictures, banner pages, help): the
// shared data folder of an installation, or the program's own folder in the build tree.
QString DataPath();

// A module of the program's (loaded when first needed) by its file name: it sits in the
// "modules" folder beside the program.
QString ModulePath(const char *file);

// Whether the program was installed by the system's package manager (it lives under /usr,
// outside /usr/local), so that updates come through the package manager, not through us.
bool IsPackageManaged();

// Tests and tools may point the program at another install-shaped folder.
void SetAppPathOverride(const QString &folder);
