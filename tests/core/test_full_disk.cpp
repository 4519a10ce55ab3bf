// Saving on a file system that is full: every store file keeps its last good content, the
// user is told once which file failed and why, and nothing is left beside the files. The
// test runs itself again inside a mount namespace of its own on a small tmpfs (root only).
#include "SettingsFixture.h"
#include "core/WholeFile.h"
#include "favorites/modGetFavoritesFolder.h"
#include "support/SmallFileSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <unistd.h>

namespace {
class FullDiskTest : public SettingsFixture {};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST_F(FullDiskTest, StoresKeepTheirLastGoodContentAndSaySo)
{
    const QString mounted = SmallFileSystemFolder();
    if (mounted.isEmpty()) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "a file system of our own needs root (unshare -m)";
        // The stores live under the settings folder: the small file system goes there.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QDir().mkpath(config);
        QByteArray output;
        EXPECT_EQ(RunOnSmallFileSystem(config, 512, {"--gtest_filter=FullDiskTest.*"}, &output), 0) << output.constData();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
        return;
    }

    // 300 queued entries and the options, saved while there is room.
    DownloadEntries entries;
    for (int i = 0; i < 300; ++i)
        entries.append({"1", QStringLiteral("http://127.0.0.1/file%1.zip").arg(i), "added", ""});
    State().FileTypeCount = 2;
    {
        auto good = store();
        SaveSettings(*good);
        SaveDownloadList(*good, entries);
        ASSERT_TRUE(good->flush());
    }
    const QString lists = SettingsStore::filePath(installFolder(), StoreApp::DownloadList);
    const QString options = SettingsStore::filePath(installFolder(), StoreApp::InitializeVariables);
    const QByteArray goodList = contentOf(lists), goodOptions = contentOf(options);
    ASSERT_GT(goodList.size(), 8192);

    QStringList told;
    SetWriteFailureReporter([&](const QString &path, const QString &reason) { told << path + ": " + reason; });
    ASSERT_TRUE(FillFileSystem(mounted));
    for (int i = 300; i < 600; ++i)
        entries.append({"2", QStringLiteral("http://127.0.0.1/more%1.zip").arg(i), "added", ""});
    State().FileTypeCount = 3;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto full = store();
        SaveSettings(*full);
        SaveDownloadList(*full, entries);
        EXPECT_FALSE(full->flush());
    }
    EXPECT_EQ(contentOf(lists), goodList);
    EXPECT_EQ(contentOf(options), goodOptions);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.first().contains("No space left on device")) << told.first().toStdString();
    EXPECT_EQ(told.filter(lists).size(), 1) << "told once, not at every save";

    // Shortcuts go the same way: all or nothing.
    const QString shortcut = mounted + "/big.url";
    EXPECT_FALSE(WriteShortcut(shortcut, "http://127.0.0.1/" + QString(20000, 'x')));
    EXPECT_FALSE(QFile::exists(shortcut));

    // Nothing half written was left anywhere.
    QDirIterator files(mounted, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString name = QFileInfo(files.next()).fileName();
        EXPECT_TRUE(name == "filler" || name.endsWith(".ini")) << name.toStdString();
    }
    SetWriteFailureReporter({});
}
} // namespace
