// Damaged stores of every kind load without a crash and leave every value in range.
#include "SettingsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <random>

namespace {
// Adds two tools to the fixture: writing raw bytes where a store keeps its file, and checking that
// the loaded state is in range whatever those bytes were.
class DamagedStoreTest : public SettingsFixture {
protected:
    void writeFile(StoreApp app, const QByteArray &bytes)
    {
        const QString path = SettingsStore::filePath(installFolder(), app);
        // Opening a QFile for writing does not create missing folders, and in a new installation
        // folder no save has made them yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes may still be buffered here; the QFile destructor flushes and closes the file
        // before a test loads it.
        file.write(bytes);
    }

    static void expectInRange()
    {
        const ProgramState &s = State();
        EXPECT_GE(s.FileTypeCount, 0);
        EXPECT_LE(s.FileTypeCount, 100);
        // Every slot has to be 10 characters long, including those at or beyond FileTypeCount.
        for (const QString &slot : s.FileTypes)
            EXPECT_EQ(slot.size(), 10);
        EXPECT_GE(s.ThemeIndex, 0);
        EXPECT_LE(s.ThemeIndex, 2);
        EXPECT_TRUE(s.CtrlNAction == "OpenBlank" || s.CtrlNAction == "OpenCurrent"
                    || s.CtrlNAction == "OpenWebSite")
            << s.CtrlNAction.toStdString();
    }
};

TEST_F(DamagedStoreTest, OutOfRangeAndWrongTypedValuesFallBackToDefaults)
{
    // Several values sit just outside a limit: 101 is one above the 100 file types allowed, and
    // -32769 is one below the smallest 16-bit number. Others are no number at all, or far too
    // large.
    const struct {
        const char *section;
        const char *key;
        const char *text;
    } damage[] = {
        {"Download Manager Options", "Number of File Types", "101"},
        {"Download Manager Options", "Prompt", "perhaps"},
        {"Page Source Option", "Tag Color", "99999999999"},
        {"Page Source Option", "Font Color", "red"},
        {"Launch Options", "Height", "40000"},
        {"Launch Options", "Width", "-32769"},
        {"Launch Options", "X Position", "1e308"},
        {"Launch Options", "Y Position", "nan"},
        {"System Options", "Theme", "7"},
        {"System Options", "Control + N", "rm -rf /"},
    };
    // The values go through the store's own write, so the file is well formed and just its
    // contents are wrong.
    for (const auto &d : damage)
        put(StoreApp::InitializeVariables, d.section, d.key, d.text);
    load();
    expectInRange();
    const ProgramState &s = State();
    EXPECT_EQ(s.FileTypeCount, 0);
    EXPECT_TRUE(s.DownloadPrompt);
    EXPECT_EQ(s.TagColor, 255);
    EXPECT_EQ(s.FontColor, 0);
    EXPECT_EQ(s.LaunchHeight, 0);
    EXPECT_EQ(s.LaunchWidth, 0);
    EXPECT_EQ(s.LaunchX, 0);
    EXPECT_EQ(s.LaunchY, 0);
    EXPECT_EQ(s.ThemeIndex, 0);
    EXPECT_EQ(s.CtrlNAction, QString("OpenBlank"));
}

TEST_F(DamagedStoreTest, AHugeItemCountReadsOnlyTheEntriesThatExist)
{
    // The count is the largest signed 32-bit number, while a single entry exists. Its key is a
    // blank followed by the number.
    put(StoreApp::DownloadList, "Download List", "Number of Items", "2147483647");
    put(StoreApp::DownloadList, "URL", " 1", "http://127.0.0.1/a.zip");
    const DownloadEntries entries = load();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].URL, QString("http://127.0.0.1/a.zip"));
}

TEST_F(DamagedStoreTest, RandomFilesLoadAndASaveRepairsThem)
{
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round gets the same bytes in each run.
    std::mt19937 random(20261216);
    // Section heads and keys are spelled as the file stores them, with %20 for a blank, so that
    // some random files reach real settings, such as "Height=" followed by "99999".
    const QByteArray fragments[] = {"[Launch%20Options]\n", "[System%20Options]\n", "Height=", "Theme=",
                                    "Number%20of%20File%20Types=", "99999", "-7", "@Variant(\\0\\0)", "\"",
                                    "\n", "=", "%ZZ", "[", "True", "\\", "@ByteArray(x)"};
    for (int round = 0; round < 60; ++round) {
        for (StoreApp app : {StoreApp::InitializeVariables, StoreApp::DownloadList, StoreApp::SoundOptions}) {
            QByteArray bytes;
            // Between 0 and 39 pieces, so an empty file can occur as well.
            const int pieces = random() % 40;
            for (int i = 0; i < pieces; ++i) {
                if (random() % 3 == 0) {
                    bytes.append(char(random() % 256));
                } else {
                    bytes.append(fragments[random() % std::size(fragments)]);
                }
            }
            writeFile(app, bytes);
        }
        // State() outlives the round, so without this reset values from the round before could
        // hide what this load did.
        ResetState();
        load();
        expectInRange();
        SaveSettings(*store());
        SaveDownloadList(*store(), DownloadEntries{{"1", "u", "a", ""}});
        // Clears the state again, so the checks below see what the second load read from the saved
        // files. One row was saved, so one must come back.
        ResetState();
        EXPECT_EQ(load().size(), 1) << "round " << round;
        expectInRange();
    }
}
} // namespace
