// The program-wide state a window test starts from: the staged installation's settings, a
// window of a known size that is not maximised, and a blank first page.
#pragma once

#include "core/desktop/AppPath.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/modDefenitions.h"
#include "core/settings/modSaveSettings.h"

#include <cstdlib>

inline void FreshBrowserState()
{
    SetAppPathOverride(std::getenv("KV_STAGE_DIR") ? std::getenv("KV_STAGE_DIR") : "");
    ResetState();
    SettingsStore store;
    LoadSettings(store, {});
    State().LaunchMaximized = false;
    State().LaunchWidth = 12000;
    State().LaunchHeight = 9000;
    State().CommandLineURL = "  \"about:blank\"";
}
