// One running program per installation and user. A second start hands its command line to
// the running program, which opens it in a new browser window, and ends; two copies would
// otherwise each save their own settings and download list over the other's.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The local socket of this installation, in the user's runtime folder (private to the
// user); empty when there is no such folder, and then every start runs on its own.
QString InstanceSocketPath();

// Hands the arguments to the running program of this installation. True when it took
// them (this process should then end); false when none answers within timeoutMs.
bool HandOverToRunningProgram(const QStringList &arguments, int timeoutMs = 2000);

// Starts answering later starts; each hand-over's arguments go to open.
void ListenForLaterStarts(std::function<void(const QStringList &arguments)> open);
