// Reading and writing everything the program remembers between runs.
#pragma once

#include "core/downloads/DownloadEntry.h"

#include <functional>
#include <optional>
#include <string>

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
std::string InternetOptionsPath();
