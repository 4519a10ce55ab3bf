// Reading and writing everything the program remembers between runs.
#pragma once

#include "core/downloads/DownloadEntry.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class SettingsStore;
struct ProgramState;

// Receives the stored download list when it has entries; the receiver is where the
// first browser window gets created, so it is not called for an empty list.
using DownloadListReceiver = std::function<void(const DownloadEntries &)>;

void LoadSettings(SettingsStore &store, const DownloadListReceiver &receiveDownloadList);
void SaveSettings(SettingsStore &store);
// The settings as they stood when state was taken.
void SaveSettings(SettingsStore &store, const ProgramState &state);

// The stored download list alone.
DownloadEntries LoadDownloadList(SettingsStore &store);

// Writes the given list; with no list (the first window is gone) the stored one stays.
void SaveDownloadList(SettingsStore &store, const std::optional<DownloadEntries> &rows);

// The home page (empty when none was set) and the search address of Internet Options,
// shared by every installation of this user, into the program-wide state.
void LoadInternetOptions();
// Writes keys of Internet Options (the state is the caller's to set); false when the file
// could not be written.
bool SaveInternetOptions(const std::vector<std::pair<std::string, std::string>> &values);
// A file name's ending, lower case (".zip"), or empty when it has none.
std::string FileEnding(const std::string &name);
// Whether a download the user started, of that name, goes into the download folder with no
// question.
bool SavesWithoutAsking(const std::string &name);
std::string InternetOptionsPath();
