#pragma once

#include <QString>

// The folder that holds the running program, without a trailing "/".
QString AppPath();

// Tests and tools may point the program at another install-shaped folder.
void SetAppPathOverride(const QString &folder);
