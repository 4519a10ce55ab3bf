#include "SettingsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
const QString DM = "Download Manager Options";
constexpr StoreApp IV = StoreApp::InitializeVariables;
constexpr StoreApp DL = StoreApp::DownloadList;
constexpr StoreApp SO = StoreApp::SoundOptions;

class SettingsStoreTest : public SettingsFixture {};

TEST_F(SettingsStoreTest, AnEmptyStoreGivesTheCompleteDefaultState)
{
    EXPECT_TRUE(load().isEmpty());
    EXPECT_EQ(receiverCalls, 0);
    const ProgramState &s = State();
    EXPECT_EQ(s.FileTypeCount, 0);
    for (const QString &slot : s.FileTypes)
        EXPECT_EQ(slot, FileTypeEndMarker);
    EXPECT_TRUE(s.DownloadPrompt);
    EXPECT_TRUE(s.DownloadQueue);
    EXPECT_TRUE(s.PopUpPrompt);
    EXPECT_FALSE(s.AutoDownloadSource);
    EXPECT_TRUE(s.AutoColorCode);
    EXPECT_EQ(s.DefaultSaveDirectory, installFolder());
    EXPECT_EQ(s.TagColor, 255);
    EXPECT_EQ(s.FontColor, 0);
    EXPECT_TRUE(s.LaunchMaximized);
    EXPECT_FALSE(s.RememberWindowPosition);
    EXPECT_EQ(s.CtrlNAction, QString("OpenBlank"));
    EXPECT_TRUE(s.ToolBarOn);
    EXPECT_EQ(s.ThemeIndex, 0);
    EXPECT_TRUE(s.LaunchSplashScreen);
    for (bool on : {s.SoundsOn, s.TabsSounds, s.PageSourceSounds, s.DownloadSounds, s.PageToolsSounds,
                    s.OtherSounds})
        EXPECT_TRUE(on);
}

TEST_F(SettingsStoreTest, FileTypesArePaddedCutAndMissingSlotsBecomeBlanks)
{
    put(IV, DM, "Number of File Types", "3");
    put(IV, DM, "File Type 0", ".ZIPARCHIVE");
    put(IV, DM, "File Type 2", ".MP3");
    load();
    const ProgramState &s = State();
    EXPECT_EQ(s.FileTypeCount, 3);
    EXPECT_EQ(s.FileTypes[0], QString(".ZIPARCHIV"));
    EXPECT_EQ(s.FileTypes[1], QString(10, ' '));
    EXPECT_EQ(s.FileTypes[2], QString(".MP3      "));
    EXPECT_EQ(s.FileTypes[3], FileTypeEndMarker);
    EXPECT_EQ(s.FileTypes[100], FileTypeEndMarker);
}

TEST_F(SettingsStoreTest, SavingFewerFileTypesLeavesOldKeysUnread)
{
    ProgramState &s = State();
    s.FileTypeCount = 5;
    for (int i = 0; i < 5; ++i)
        s.FileTypes[i] = QString(".T%1").arg(i);
    SaveSettings(*store());
    EXPECT_EQ(get(IV, DM, "File Type 0"), QString(".T0       ")); // full ten characters
    s.FileTypeCount = 3;
    SaveSettings(*store());
    EXPECT_EQ(get(IV, DM, "File Type 4"), QString(".T4       "));
    ResetState();
    load();
    EXPECT_EQ(State().FileTypeCount, 3);
    EXPECT_EQ(State().FileTypes[3], FileTypeEndMarker);
}

TEST_F(SettingsStoreTest, EverySettingRoundTrips)
{
    ProgramState &s = State();
    s.DownloadPrompt = false;
    s.PopUpPrompt = false;
    s.AutoDownloadSource = true;
    s.DefaultSaveDirectory = "/home/u/Downloads, mine";
    s.TagColor = 0x00FF8040;
    s.FontColor = -1;
    s.LaunchMaximized = false;
    s.RememberWindowPosition = true;
    s.LaunchX = -120;
    s.LaunchY = 32767;
    s.LaunchHeight = 4000;
    s.LaunchWidth = 7620;
    s.CtrlNAction = "OpenWebSite";
    s.ThemeIndex = 2;
    s.LaunchSplashScreen = false;
    s.SoundsOn = false;
    s.PageToolsSounds = false;
    s.TabsSounds = true;
    SaveSettings(*store());
    const ProgramState saved = s;
    ResetState();
    load();
    EXPECT_EQ(State().DefaultSaveDirectory, saved.DefaultSaveDirectory);
    EXPECT_EQ(State().TagColor, saved.TagColor);
    EXPECT_EQ(State().FontColor, saved.FontColor);
    EXPECT_EQ(State().LaunchX, saved.LaunchX);
    EXPECT_EQ(State().LaunchY, saved.LaunchY);
    EXPECT_EQ(State().LaunchHeight, 4000);
    EXPECT_EQ(State().LaunchWidth, 7620);
    EXPECT_EQ(State().CtrlNAction, QString("OpenWebSite"));
    EXPECT_EQ(State().ThemeIndex, 2);
    EXPECT_FALSE(State().DownloadPrompt);
    EXPECT_FALSE(State().PopUpPrompt);
    EXPECT_TRUE(State().AutoDownloadSource);
    EXPECT_FALSE(State().LaunchMaximized);
    EXPECT_TRUE(State().RememberWindowPosition);
    EXPECT_FALSE(State().LaunchSplashScreen);
    EXPECT_FALSE(State().SoundsOn);
    EXPECT_FALSE(State().PageToolsSounds);
    EXPECT_TRUE(State().TabsSounds);
    EXPECT_EQ(get(IV, "Launch Options", "Remeber Window Position"), QString("True"));
    EXPECT_EQ(get(SO, "Sound Options", "SoundsOnOff"), QString("False"));
}

TEST_F(SettingsStoreTest, TheToolbarSwitchIsReadButNeverWritten)
{
    put(IV, "System Options", "ToolBar On", "False");
    load();
    EXPECT_FALSE(State().ToolBarOn);
    State().ToolBarOn = true;
    SaveSettings(*store());
    EXPECT_EQ(get(IV, "System Options", "ToolBar On"), QString("False"));

    // Switched off for a run only: the next start shows the toolbar again.
    QFile::remove(SettingsStore::filePath(installFolder(), IV));
    State().ToolBarOn = false;
    SaveSettings(*store());
    ResetState();
    load();
    EXPECT_TRUE(State().ToolBarOn);
}

TEST_F(SettingsStoreTest, SoundsDefaultToOnWhenEveryOtherKeyIsPresent)
{
    SaveSettings(*store()); // writes every other key
    QFile::remove(SettingsStore::filePath(installFolder(), SO));
    ResetState();
    load();
    EXPECT_TRUE(State().SoundsOn);
    EXPECT_TRUE(State().DownloadSounds);
}

TEST_F(SettingsStoreTest, BooleansReadAnyCaseAndNumbers)
{
    const struct {
        const char *text;
        bool expected;
    } cases[] = {{"true", true}, {"FALSE", false}, {"0", false}, {"-1", true}, {"2.5", true},
                 {"maybe", false /* default of "Download" */}};
    for (const auto &c : cases) {
        put(IV, "Page Source Option", "Download", c.text);
        load();
        EXPECT_EQ(State().AutoDownloadSource, c.expected) << c.text;
    }
}

TEST_F(SettingsStoreTest, DownloadListKeysCarryALeadingBlank)
{
    put(DL, "Download List", "Number of Items", "2");
    put(DL, "Priority", " 1", "3");
    put(DL, "URL", " 1", "http://127.0.0.1/a.zip");
    put(DL, "Date and Time", " 1", "12/16/2026 -- 11:00:00");
    put(DL, "Date and Time Attempt", " 1", "");
    put(DL, "URL", "2", "not read"); // no blank: not an entry key
    put(DL, "Priority", " 2", "1");
    const DownloadEntries entries = load();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(receiverCalls, 1);
    EXPECT_EQ(entries[0], (DownloadEntry{"3", "http://127.0.0.1/a.zip", "12/16/2026 -- 11:00:00", ""}));
    EXPECT_EQ(entries[1], (DownloadEntry{"1", "---", "---", "---"}));
}

TEST_F(SettingsStoreTest, DownloadListRoundTripsAndNoListKeepsTheStoredOne)
{
    const DownloadEntries rows = {{"1", "http://127.0.0.1/x.zip", "a -- b", ""},
                                  {"5", "file,with,commas", "c -- d", "e - f"}};
    SaveDownloadList(*store(), rows);
    EXPECT_EQ(get(DL, "URL", " 2"), QString("file,with,commas"));
    EXPECT_EQ(load(), rows);
    // The first window has gone: nothing is written, the stored list stays.
    SaveDownloadList(*store(), std::nullopt);
    EXPECT_EQ(load(), rows);
    SaveDownloadList(*store(), DownloadEntries{});
    EXPECT_TRUE(load().isEmpty());
    EXPECT_EQ(receiverCalls, 0);
}

TEST_F(SettingsStoreTest, AnotherCopysNewEntriesSurviveOurSave)
{
    // Two copies started from the same store (the second did not reach the first).
    const DownloadEntry old1{"1", "http://127.0.0.1/old1.zip", "a", ""}, old2{"1", "http://127.0.0.1/old2.zip", "b", ""};
    SaveDownloadList(*store(), DownloadEntries{old1, old2});
    const DownloadEntries ours = load(); // this copy reads the list
    const DownloadEntry theirNew{"2", "http://127.0.0.1/theirs.zip", "c", ""};
    {
        // The other copy queues one and closes first, writing its list whole.
        SettingsStore other(installFolder());
        other.write(DL, "Download List", "Number of Items", "3");
        other.write(DL, "URL", " 3", theirNew.URL);
        other.write(DL, "Priority", " 3", theirNew.Priority);
        other.write(DL, "Date and Time", " 3", theirNew.AddedAt);
        other.write(DL, "Date and Time Attempt", " 3", theirNew.AttemptedAt);
        ASSERT_TRUE(other.flush());
    }
    // This copy removed old2 and queued one of its own; it closes last.
    const DownloadEntry ourNew{"3", "http://127.0.0.1/ours.zip", "d", ""};
    SaveDownloadList(*store(), DownloadEntries{old1, ourNew});
    EXPECT_EQ(load(), (DownloadEntries{old1, ourNew, theirNew}));
    // Saving again adds nothing twice.
    SaveDownloadList(*store(), DownloadEntries{old1, ourNew, theirNew});
    EXPECT_EQ(load(), (DownloadEntries{old1, ourNew, theirNew}));
    EXPECT_EQ(ours.size(), 2);
}

TEST_F(SettingsStoreTest, ZeroItemsNeverCallsTheReceiver)
{
    put(DL, "Download List", "Number of Items", "0");
    put(DL, "URL", " 1", "x");
    load();
    EXPECT_EQ(receiverCalls, 0);
}

TEST_F(SettingsStoreTest, InstallationsKeepTheirOwnStores)
{
    QTemporaryDir other;
    State().ThemeIndex = 2;
    SaveSettings(*store());
    ResetState();
    LoadSettings(*std::make_unique<SettingsStore>(other.path()), {});
    EXPECT_EQ(State().ThemeIndex, 0);
    EXPECT_NE(SettingsStore::filePath(installFolder(), IV), SettingsStore::filePath(other.path(), IV));
    EXPECT_NE(SettingsStore::filePath(installFolder(), IV), SettingsStore::filePath(installFolder(), DL));
}
TEST_F(SettingsStoreTest, LongAndNonLatinInstallFoldersKeepTheirSettings)
{
    // 57 Cyrillic letters take more than 255 bytes once escaped for a folder name.
    const QString cyrillic = "/opt/" + QString(57, QChar(0x0436)) + "/kv";
    const QString deep = "/opt/" + QString(300, 'd');
    for (const QString &folder : {cyrillic, deep}) {
        {
            SettingsStore store(folder);
            store.write(IV, DM, "Prompt", "False");
            ASSERT_TRUE(store.flush()) << folder.toStdString();
        }
        SettingsStore again(folder);
        EXPECT_EQ(again.read(IV, DM, "Prompt", "True"), QString("False"));
        const QString name = QFileInfo(QFileInfo(SettingsStore::filePath(folder, IV)).path()).dir().dirName();
        EXPECT_LE(name.toUtf8().size(), 255);
    }
    EXPECT_NE(SettingsStore::filePath(cyrillic, IV), SettingsStore::filePath(cyrillic + "2", IV));
    // Short paths keep the name they always had, so existing stores stay found.
    EXPECT_TRUE(SettingsStore::filePath("/opt/kv app", IV).endsWith("/kestrova-vantorell/%2Fopt%2Fkv app/Settings/Initialize Variables.ini"));
}

TEST_F(SettingsStoreTest, AnInstalledProgramSavesToTheDownloadFolder)
{
    // A program folder the user cannot write (a package's) is no place to save into.
    SetAppPathOverride("/nonexistent/kestrova-vantorell");
    ResetState();
    load();
    EXPECT_EQ(State().DefaultSaveDirectory, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

// Installed, the data sits in share/ beside lib/; in the build tree, beside the program.
TEST(DataPath, FindsTheInstalledAndTheBuildTreeLayout)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir().mkpath(prefix.filePath("lib/kestrova-vantorell")));
    SetAppPathOverride(prefix.filePath("lib/kestrova-vantorell"));
    EXPECT_EQ(DataPath(), prefix.filePath("lib/kestrova-vantorell")); // no data installed yet
    ASSERT_TRUE(QDir().mkpath(prefix.filePath("share/kestrova-vantorell/Themes")));
    EXPECT_EQ(DataPath(), prefix.filePath("share/kestrova-vantorell"));

    QTemporaryDir stage;
    ASSERT_TRUE(QDir().mkpath(stage.filePath("Themes")));
    SetAppPathOverride(stage.path());
    EXPECT_EQ(DataPath(), stage.path());
    SetAppPathOverride(QString());
}

} // namespace
