// Internet shortcut files from the Favorites folder, which any program may have written,
// and the page titles favorites are named after.
#include "FuzzRequire.h"
#include "core/desktop/Favorites.h"

#include <glib.h>

#include <cstring>
#include <fstream>

namespace {
std::string shortcutPath;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char *folder = g_dir_make_tmp("kv-fuzz-XXXXXX", nullptr);
    KV_FUZZ_REQUIRE(folder);
    shortcutPath = std::string(folder) + "/Fuzzed.url";
    g_free(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text = fuzz::textOf(data, size);
    std::ofstream(shortcutPath, std::ios::binary | std::ios::trunc) << text;
    const std::string address = ShortcutURL(shortcutPath);
    KV_FUZZ_REQUIRE(!address.empty());
    KV_FUZZ_REQUIRE(address.find('\n') == std::string::npos);
    // Only pages open: never script, data or another scheme a file may name (schemes in
    // any letter case).
    if (const std::optional<std::string> target = ShortcutTarget(address)) {
        const auto starts = [&](const char *scheme) { return g_ascii_strncasecmp(target->c_str(), scheme, strlen(scheme)) == 0; };
        KV_FUZZ_REQUIRE(starts("http://") || starts("https://") || starts("file://") || *target == "about:blank");
    }
    // A name always fits a file name with ".url" after it, and never leaves the folder.
    const std::string name = FavoriteFileName(text);
    KV_FUZZ_REQUIRE(name.size() + 4 <= 255);
    KV_FUZZ_REQUIRE(name.find('/') == std::string::npos && name != "." && name != "..");
    return 0;
}
