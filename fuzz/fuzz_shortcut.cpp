// Internet shortcut files from the Favorites folder, which any program may have written.
#include "FuzzInput.h"
#include "favorites/modGetFavoritesFolder.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
QString shortcutPath;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static QTemporaryDir folder;
    shortcutPath = folder.filePath(QStringLiteral("Fuzzed.url"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(shortcutPath);
        KV_FUZZ_REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    const QString address = ShortcutURL(shortcutPath);
    KV_FUZZ_REQUIRE(!address.isEmpty());
    KV_FUZZ_REQUIRE(!address.contains(QLatin1Char('\n')));
    KV_FUZZ_REQUIRE(address == QLatin1String("about:blank") || address.size() <= qsizetype(size));
    // A name always fits a file name with ".url" after it.
    KV_FUZZ_REQUIRE(SafeFileName(fuzz::textOf(data, size)).toUtf8().size() + 4 <= 255);
    return 0;
}
