// One running copy per installation and user where no session bus answers: a socket of
// this user's in XDG_RUNTIME_DIR, on which the running copy takes later starts' command
// lines. Only this user may connect; a message that is too long or too slow is dropped.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Hands the command line to a running copy; true when it took it within timeoutMs.
bool HandOverThroughSocket(const std::vector<std::string> &arguments, const std::string &workingFolder, int timeoutMs);

// Takes later starts' command lines from now on; false when the socket could not be made.
bool ListenForLaterStarts(std::function<void(const std::vector<std::string> &arguments, const std::string &workingFolder)> open);

std::string HandOverSocketPath();
