// Whole settings files as a damaged disk or another program may leave them: loading never
// fails, every value lands in range, and what is saved afterwards reads back the same.
#include "FuzzRequire.h"
#include "core/desktop/AppPath.h"
#include "core/settings/SettingsStore.h"
#include "core/text/Text.h"
#include "core/settings/modDefenitions.h"
#include "core/settings/modSaveSettings.h"

#include <glib.h>

#include <filesystem>
#include <fstream>

namespace {
std::string installFolder;

void writeStoreFile(StoreApp app, const std::string &bytes)
{
    const std::string path = SettingsStore::filePath(installFolder, app);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void requireInRange()
{
    const ProgramState &s = State();
    KV_FUZZ_REQUIRE(s.FileTypeCount >= 0 && s.FileTypeCount <= MaxFileTypeCount);
    for (const std::string &slot : s.FileTypes)
        KV_FUZZ_REQUIRE(text::CodePointCount(slot) == 10); // characters, not bytes
    KV_FUZZ_REQUIRE(s.ThemeIndex >= 0 && s.ThemeIndex <= 2);
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Settings live under XDG_CONFIG_HOME; keep them out of the real home.
    char *home = g_dir_make_tmp("kv-fuzz-XXXXXX", nullptr);
    KV_FUZZ_REQUIRE(home);
    g_setenv("XDG_CONFIG_HOME", home, TRUE);
    installFolder = std::string(home) + "/install";
    std::filesystem::create_directories(installFolder);
    SetAppPathOverride(installFolder);
    g_free(home);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first half is the options file, the second the download list and sound options.
    const std::string text = fuzz::textOf(data, size);
    const std::string variables = text.substr(0, size / 2), downloads = text.substr(size / 2);
    writeStoreFile(StoreApp::InitializeVariables, variables);
    writeStoreFile(StoreApp::DownloadList, downloads);
    writeStoreFile(StoreApp::SoundOptions, downloads);
    ResetState();
    DownloadEntries received;
    {
        SettingsStore store(installFolder);
        LoadSettings(store, [&](const DownloadEntries &rows) { received = rows; });
        requireInRange();
        SaveSettings(store);
        KV_FUZZ_REQUIRE(store.flush());
    }
    // What was saved reads back to the same state.
    const ProgramState first = State();
    ResetState();
    SettingsStore again(installFolder);
    LoadSettings(again, [](const DownloadEntries &) {});
    KV_FUZZ_REQUIRE(State().FileTypes == first.FileTypes && State().ThemeIndex == first.ThemeIndex
                    && State().LaunchX == first.LaunchX && State().SoundsOn == first.SoundsOn);
    return 0;
}
