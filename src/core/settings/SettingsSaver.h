// Saving what the program remembers (the settings and the first window's download list),
// one save at a time and in order: the saves a change asks for run on a thread of their
// own, so the window never waits for the disk; a save that must be done before the program
// goes on (a window closing, the session ending, the settings dialog) runs here and waits
// only for a save under way. A save never writes over one taken after it.
#pragma once

#include "core/downloads/DownloadEntry.h"

#include <optional>

namespace SettingsSaver {
// The settings as they stand now and the list given (none: the stored list stays), saved
// before this returns.
void SaveNow(const std::optional<DownloadEntries> &list);
// The same, taken now and written on the saver's thread.
void SaveSoon(std::optional<DownloadEntries> list);
// The settings alone, now.
void SaveSettingsNow();
// Waits until every save handed over has been written (or left out as older).
void Finish();
}
