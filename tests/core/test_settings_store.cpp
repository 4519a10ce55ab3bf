/*
 * Checks that settings and the download list survive the trip between memory and the INI files on
 * disk. Most tests put raw keys into one part of the store, load them into the global
 * ProgramState, save that state again and look at the result. The download list does not live in
 * that state: loading hands it to a receiver, and saving takes it as an argument. As the state is
 * shared, a test that wants to prove what the files hold resets it before loading again. Saves
 * handed to the background saver must be finished before the files are read.
 */
#include "SettingsFixture.h"

#include "core/downloads/FileTypeTable.h"
#include "core/settings/SettingsSaver.h"
#include "core/text/Text.h"
#include "core/desktop/WholeFile.h"

#include <filesystem>
#include <random>

namespace {
// One section holds the file type count, the numbered file type slots and the Prompt key.
const std::string DM = "Download Manager Options";
// Each part of the store has a file of its own, so a test can damage or delete one and leave the
// others alone.
constexpr StoreApp IV = StoreApp::InitializeVariables;
constexpr StoreApp DL = StoreApp::DownloadList;
constexpr StoreApp SO = StoreApp::SoundOptions;

class SettingsStoreTest : public SettingsFixture {};

TEST_F(SettingsStoreTest, AnEmptyStoreGivesTheCompleteDefaultState)
{
    // With no stored list the receiver is not called at all, which differs from being called with
    // an empty list.
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(receiverCalls, 0);
    const ProgramState &s = State();
    EXPECT_EQ(s.FileTypeCount, 0);
    // Slots past the count hold the end marker, so with a count of 0 every slot must hold it.
    for (const std::string &slot : s.FileTypes)
        EXPECT_EQ(slot, FileTypeEndMarker);
    EXPECT_TRUE(s.DownloadPrompt && s.DownloadQueue && s.PopUpPrompt && s.AutoColorCode);
    EXPECT_FALSE(s.AutoDownloadSource);
    // Saving starts in the user's download folder, made if it is missing, never in the
    // program's folder.
    EXPECT_EQ(s.DefaultSaveDirectory, HomeFolder() + "/Downloads");
    EXPECT_TRUE(IsFolder(s.DefaultSaveDirectory));
    EXPECT_EQ(s.TagColor, 255);
    EXPECT_EQ(s.FontColor, 0);
    EXPECT_TRUE(s.LaunchMaximized);
    EXPECT_FALSE(s.RememberWindowPosition);
    EXPECT_EQ(s.CtrlNAction, "OpenBlank");
    EXPECT_TRUE(s.ToolBarOn);
    EXPECT_EQ(s.ThemeIndex, 0);
    EXPECT_TRUE(s.LaunchSplashScreen);
    for (bool on : {s.SoundsOn, s.TabsSounds, s.PageSourceSounds, s.DownloadSounds, s.PageToolsSounds, s.OtherSounds})
        EXPECT_TRUE(on);
    EXPECT_EQ(s.HomePage, "");
}

// A user of release 1.0.6 who starts this one keeps everything: the fixture is a home
// written by that release (its settings, download list and home page).
TEST_F(SettingsStoreTest, AHomeWrittenByRelease106LoadsTheSame)
{
    // The folder of fixtures comes from the environment, so whatever runs the tests has to set
    // this variable.
    const char *root = std::getenv("KV_TEST_FIXTURES");
    // Must stop the test here when the variable is unset: building a std::string from a null
    // pointer below is undefined behaviour.
    ASSERT_TRUE(root);
    ::setenv("XDG_CONFIG_HOME", (std::string(root) + "/qt-config").c_str(), 1);
    // The install folder is part of each file's path, so this has to be the folder the fixture was
    // written for; with another one the load would find none of its files.
    SettingsStore store("/opt/kestrova vantorell");
    DownloadEntries received;
    LoadSettings(store, [&](const DownloadEntries &entries) { received = entries; });
    const ProgramState &s = State();
    // Slots are ten characters wide, counted in characters and not bytes: "ünï" gets seven blanks
    // although it takes five bytes in UTF-8.
    EXPECT_EQ(ListFileTypes(), (std::vector<std::string>{".zip      ", ".EXE      ", ".tar.gz   ", "ünï       ", ".averyvery"}));
    EXPECT_FALSE(s.DownloadPrompt);
    EXPECT_FALSE(s.PopUpPrompt);
    EXPECT_TRUE(s.AutoDownloadSource);
    EXPECT_FALSE(s.AutoColorCode);
    // A bare comma separates list items in a Qt style INI file, so this path checks that commas
    // and quotes come back as one string.
    EXPECT_EQ(s.DefaultSaveDirectory, "/home/u/My Downloads, \"saved\"");
    EXPECT_EQ(s.TagColor, 0x00FF8040);
    // Negative colours are valid stored values and do not fall back to the default 0.
    EXPECT_EQ(s.FontColor, -1);
    EXPECT_FALSE(s.LaunchMaximized);
    EXPECT_TRUE(s.RememberWindowPosition);
    // A negative start position is kept as well, not clamped to 0.
    EXPECT_EQ(s.LaunchX, -120);
    EXPECT_EQ(s.LaunchY, 1500);
    EXPECT_EQ(s.LaunchHeight, 9000);
    EXPECT_EQ(s.LaunchWidth, 12000);
    EXPECT_EQ(s.CtrlNAction, "OpenCurrent");
    EXPECT_EQ(s.ThemeIndex, 2);
    EXPECT_FALSE(s.LaunchSplashScreen);
    EXPECT_TRUE(s.SoundsOn && s.PageSourceSounds && s.PageToolsSounds);
    EXPECT_FALSE(s.TabsSounds || s.DownloadSounds || s.OtherSounds);
    EXPECT_EQ(s.HomePage, "http://127.0.0.1:9/home, page");
    // The fields are priority, address, time added and time attempted, all plain text. Times are
    // not parsed, so a backslash or blanks at either end must come back unchanged.
    EXPECT_EQ(received, (DownloadEntries{
                            {"1", "http://127.0.0.1:8080/a.zip", "12/16/2026 -- 11:00:00", ""},
                            {"5", "http://127.0.0.1/q?x=1,y=2;z=\"3\"", "12/16/2026 -- 11:05:00", "12/17/2026 -- 09:00:01"},
                            {"3", "file:///home/u/ünïcödé ✓/b.exe", "a\\b", "  padded  "},
                        }));
    // Written back by this program, the files are the same to the byte.
    TempFolder copy;
    // Works on a copy, as saving into the fixture itself would change what later runs compare
    // with.
    std::filesystem::copy(std::string(root) + "/qt-config", copy.path(), std::filesystem::copy_options::recursive);
    ::setenv("XDG_CONFIG_HOME", copy.path().c_str(), 1);
    {
        // The scope closes this store before the files are compared; the comparison relies on its
        // writes being on disk by then.
        SettingsStore again("/opt/kestrova vantorell");
        SaveDownloadList(again, received);
        SaveSettings(again);
    }
    for (StoreApp app : {IV, DL, SO}) {
        // Cutting the temporary folder off the front of the path leaves the part below the
        // configuration folder, which is then looked up under the fixture's root.
        const auto theirs = ReadSmallFile(std::string(root) + "/qt-config" + SettingsStore::filePath("/opt/kestrova vantorell", app).substr(copy.path().size()), 1 << 20);
        const auto ours = ReadSmallFile(SettingsStore::filePath("/opt/kestrova vantorell", app), 1 << 20);
        ASSERT_TRUE(theirs && ours);
        EXPECT_EQ(*ours, *theirs) << SettingsStore::filePath("/opt/kestrova vantorell", app);
    }
    ::setenv("XDG_CONFIG_HOME", (HomeFolder() + "/config").c_str(), 1);
}

// The stored count decides how many slots are real. Below it a missing key gives ten blanks; from
// it on the slot holds the end marker.
TEST_F(SettingsStoreTest, FileTypesArePaddedCutAndMissingSlotsBecomeBlanks)
{
    put(IV, DM, "Number of File Types", "3");
    put(IV, DM, "File Type 0", ".ZIPARCHIVE");
    put(IV, DM, "File Type 2", ".MP3");
    load();
    const ProgramState &s = State();
    EXPECT_EQ(s.FileTypeCount, 3);
    // ".ZIPARCHIVE" has eleven characters, so the last one is cut.
    EXPECT_EQ(s.FileTypes[0], ".ZIPARCHIV");
    EXPECT_EQ(s.FileTypes[1], std::string(10, ' '));
    EXPECT_EQ(s.FileTypes[2], ".MP3      ");
    EXPECT_EQ(s.FileTypes[3], FileTypeEndMarker);
    // The count may not exceed 100, so types use slots 0 to 99 at most and slot 100 leaves room
    // for a marker after a full list.
    EXPECT_EQ(s.FileTypes[100], FileTypeEndMarker);
}

// A save writes only the slots below the count and does not delete higher ones, so a reader has to
// trust the count and not the keys it finds.
TEST_F(SettingsStoreTest, SavingFewerFileTypesLeavesOldKeysUnread)
{
    ProgramState &s = State();
    s.FileTypeCount = 5;
    for (int i = 0; i < 5; ++i)
        s.FileTypes[size_t(i)] = ".T" + std::to_string(i);
    SaveSettings(*store());
    // The three characters of ".T0" were padded to ten on the way out.
    EXPECT_EQ(get(IV, DM, "File Type 0"), ".T0       ");
    s.FileTypeCount = 3;
    SaveSettings(*store());
    // The second save covered slots 0 to 2, so this key is still the one from the first save.
    EXPECT_EQ(get(IV, DM, "File Type 4"), ".T4       ");
    // Without the reset, slot 3 would still hold the type set above, whatever the load did.
    ResetState();
    load();
    EXPECT_EQ(State().FileTypeCount, 3);
    EXPECT_EQ(State().FileTypes[3], FileTypeEndMarker);
}

TEST_F(SettingsStoreTest, TheToolbarSwitchIsReadButNeverWritten)
{
    put(IV, "System Options", "ToolBar On", "False");
    load();
    EXPECT_FALSE(State().ToolBarOn);
    State().ToolBarOn = true;
    SaveSettings(*store());
    // The state said true when it was saved, so "False" shows the key was left alone.
    EXPECT_EQ(get(IV, "System Options", "ToolBar On"), "False");
    // Now the other way round: with the file gone, a save that wrote the switch would store false,
    // and the load below would not give the default true.
    std::filesystem::remove(SettingsStore::filePath(installFolder(), IV));
    State().ToolBarOn = false;
    SaveSettings(*store());
    ResetState();
    load();
    EXPECT_TRUE(State().ToolBarOn);
}

TEST_F(SettingsStoreTest, BooleansReadAnyCaseAndNumbers)
{
    // Numbers count as true unless they are zero, negative and fractional ones included. Other
    // text is false, and "0x1" is not read as a hexadecimal number.
    const struct {
        const char *text;
        bool expected;
    } cases[] = {{"true", true}, {"FALSE", false}, {"0", false}, {"-1", true}, {"2.5", true}, {"maybe", false}, {"0x1", false}};
    for (const auto &c : cases) {
        put(IV, "Page Source Option", "Download", c.text);
        load();
        EXPECT_EQ(State().AutoDownloadSource, c.expected) << c.text;
    }
}

// Item 1 is stored under the key " 1", blank included. The same blank has to be used when reading
// and writing, or existing lists are not found.
TEST_F(SettingsStoreTest, DownloadListKeysCarryALeadingBlank)
{
    put(DL, "Download List", "Number of Items", "2");
    put(DL, "Priority", " 1", "3");
    put(DL, "URL", " 1", "http://127.0.0.1/a.zip");
    put(DL, "Date and Time", " 1", "12/16/2026 -- 11:00:00");
    // A key that is present but empty stays empty; only a missing key becomes "---", as in the
    // second entry.
    put(DL, "Date and Time Attempt", " 1", "");
    put(DL, "URL", "2", "not read");
    put(DL, "Priority", " 2", "1");
    const DownloadEntries entries = load();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(receiverCalls, 1);
    EXPECT_EQ(entries[0], (DownloadEntry{"3", "http://127.0.0.1/a.zip", "12/16/2026 -- 11:00:00", ""}));
    EXPECT_EQ(entries[1], (DownloadEntry{"1", "---", "---", "---"}));
}

// No list at all means the stored one is not touched, while a given list is merged with entries
// that another running copy has added since.
TEST_F(SettingsStoreTest, NoListKeepsTheStoredOneAndAnotherCopysEntriesSurvive)
{
    const DownloadEntry old1{"1", "http://127.0.0.1/old1.zip", "a", ""}, old2{"1", "http://127.0.0.1/old2.zip", "b", ""};
    SaveDownloadList(*store(), DownloadEntries{old1, old2});
    EXPECT_EQ(load(), (DownloadEntries{old1, old2}));
    SaveDownloadList(*store(), std::nullopt); // the first window has gone
    EXPECT_EQ(load(), (DownloadEntries{old1, old2}));
    const DownloadEntry theirNew{"2", "http://127.0.0.1/theirs.zip", "c", ""};
    {
        // Acts as another running copy: it raises the count to 3 and appends its own item behind
        // this program's back.
        SettingsStore other(installFolder());
        other.write(DL, "Download List", "Number of Items", "3");
        other.write(DL, "URL", " 3", theirNew.URL);
        other.write(DL, "Priority", " 3", theirNew.Priority);
        other.write(DL, "Date and Time", " 3", theirNew.AddedAt);
        other.write(DL, "Date and Time Attempt", " 3", theirNew.AttemptedAt);
    }
    const DownloadEntry ourNew{"3", "http://127.0.0.1/ours.zip", "d", ""};
    // old2 was known here and is missing from the new list, so it is dropped. theirNew was never
    // seen here, so it is kept and placed after our own entries.
    SaveDownloadList(*store(), DownloadEntries{old1, ourNew});
    EXPECT_EQ(load(), (DownloadEntries{old1, ourNew, theirNew}));
}

// Saves handed to the saver's thread, still waiting when the window closes and saves at once,
// are older than that save: none of them writes over it, and each part of the store holds
// what was last asked for.
TEST_F(SettingsStoreTest, AnOlderSaveNeverWritesOverANewerOne)
{
    load();
    DownloadEntries older;
    // A long list makes each save slow enough that some of the twenty are likely to be waiting
    // still when SaveNow runs.
    for (int i = 0; i < 2000; ++i)
        older.push_back({"1", "http://127.0.0.1/old/" + std::to_string(i) + ".zip", "a", ""});
    State().ThemeIndex = 1;
    for (int i = 0; i < 20; ++i)
        SettingsSaver::SaveSoon(older);
    State().ThemeIndex = 2;
    const DownloadEntries newer{{"2", "http://127.0.0.1/new.zip", "b", ""}};
    SettingsSaver::SaveNow(newer);
    // Waits for the saver's thread, so that a late older write would already show in the files
    // read below.
    SettingsSaver::Finish();
    const DownloadEntries stored = LoadDownloadList(*store());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], newer[0]);
    EXPECT_EQ(get(IV, "System Options", "Theme"), "2");
    // The settings alone saved later leave the list as the last save wrote it.
    State().ThemeIndex = 3;
    SettingsSaver::SaveSoon(older);
    SettingsSaver::SaveSettingsNow();
    SettingsSaver::Finish();
    EXPECT_EQ(get(IV, "System Options", "Theme"), "3");
    // The immediate save replaced only the settings of the waiting one; its 2000 entries must
    // still reach the disk.
    EXPECT_EQ(LoadDownloadList(*store()).size(), older.size());
}

TEST_F(SettingsStoreTest, LongAndNonLatinInstallFoldersKeepTheirSettings)
{
    std::string cyrillic = "/opt/";
    for (int i = 0; i < 57; ++i)
        cyrillic += "ж";
    cyrillic += "/kv";
    // 300 letters are more than the 255 bytes that common Linux file systems allow for one name,
    // so the folder name has to be shortened.
    const std::string deep = "/opt/" + std::string(300, 'd');
    for (const std::string &folder : {cyrillic, deep}) {
        {
            SettingsStore s(folder);
            s.write(IV, DM, "Prompt", "False");
            ASSERT_TRUE(s.flush()) << folder;
        }
        // A fresh store with the opposite default: "False" can only have come from the disk.
        SettingsStore again(folder);
        EXPECT_EQ(again.read(IV, DM, "Prompt", "True"), "False");
        EXPECT_LE(SettingsStore::installationFolderName(folder).size(), 255u);
    }
    // Two folders that differ only in their last character must not end up sharing settings.
    EXPECT_NE(SettingsStore::filePath(cyrillic, IV), SettingsStore::filePath(cyrillic + "2", IV));
    // Each slash becomes %2F, which turns the whole install path into a single folder name; blanks
    // stay as they are.
    EXPECT_TRUE(text::EndsWith(SettingsStore::filePath("/opt/kv app", IV),
                               "/kestrova-vantorell/%2Fopt%2Fkv app/Settings/Initialize Variables.ini"));
}

TEST_F(SettingsStoreTest, DamagedValuesFallBackAndRandomFilesLoadAndRepair)
{
    // Each value is outside what its field takes: 101 types exceed 100, 99999999999 does not fit
    // 32 bits, 40000 does not fit a signed 16-bit number, and theme 7 is beyond 2. Such a field
    // gets its default.
    const struct {
        const char *section, *key, *text;
    } damage[] = {{"Download Manager Options", "Number of File Types", "101"}, {"Page Source Option", "Tag Color", "99999999999"},
                  {"Launch Options", "Height", "40000"}, {"Launch Options", "X Position", "1e308"},
                  {"Launch Options", "Y Position", "nan"}, {"System Options", "Theme", "7"},
                  {"System Options", "Control + N", "rm -rf /"}};
    for (const auto &d : damage)
        put(IV, d.section, d.key, d.text);
    load();
    EXPECT_EQ(State().FileTypeCount, 0);
    EXPECT_EQ(State().TagColor, 255);
    EXPECT_EQ(State().LaunchHeight, 0);
    EXPECT_EQ(State().LaunchX, 0);
    EXPECT_EQ(State().LaunchY, 0);
    EXPECT_EQ(State().ThemeIndex, 0);
    EXPECT_EQ(State().CtrlNAction, "OpenBlank");

    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round can be repeated.
    std::mt19937 random(20261217);
    // Valid headers and keys are mixed with broken pieces, so that some damage lands inside
    // otherwise readable entries.
    const std::string fragments[] = {"[Launch%20Options]\n", "Height=", "Theme=", "Number%20of%20File%20Types=", "99999",
                                     "-7", "@Variant(\\0\\0)", "\"", "\n", "=", "%ZZ", "[", "True", "\\", "@ByteArray(x)"};
    for (int round = 0; round < 40; ++round) {
        for (StoreApp app : {IV, DL, SO}) {
            std::string bytes;
            const int pieces = int(random() % 40);
            // About one piece in three is a single random byte, the rest are fragments.
            for (int i = 0; i < pieces; ++i)
                bytes += random() % 3 == 0 ? std::string(1, char(random() % 256)) : fragments[random() % std::size(fragments)];
            const std::string path = SettingsStore::filePath(installFolder(), app);
            MakePath(path.substr(0, path.rfind('/')));
            // WriteWholeFile gives back an error, so false means the file was written.
            ASSERT_FALSE(WriteWholeFile(path, bytes));
        }
        ResetState();
        load();
        EXPECT_TRUE(State().ThemeIndex >= 0 && State().ThemeIndex <= 2);
        EXPECT_TRUE(State().FileTypeCount >= 0 && State().FileTypeCount <= 100);
        SaveSettings(*store());
        SaveDownloadList(*store(), DownloadEntries{{"1", "u", "a", ""}});
        ResetState();
        // Whatever the damaged file held, a save over it must leave exactly the one entry given.
        EXPECT_EQ(load().size(), 1u) << "round " << round;
    }
}

// The program's own folder is the answer until a share folder with Themes exists under the same
// prefix; from then on that one is preferred.
TEST(DataPath, FindsTheInstalledAndTheBuildTreeLayout)
{
    TempFolder prefix;
    std::filesystem::create_directories(prefix.file("lib/kestrova-vantorell"));
    SetAppPathOverride(prefix.file("lib/kestrova-vantorell"));
    EXPECT_EQ(DataPath(), prefix.file("lib/kestrova-vantorell"));
    std::filesystem::create_directories(prefix.file("share/kestrova-vantorell/Themes"));
    // The path found is a resolved one, so the expected path has its symbolic links resolved too.
    EXPECT_EQ(DataPath(), std::filesystem::canonical(prefix.file("share/kestrova-vantorell")).string());
    // The override outlives this test, so it is reset for those that follow.
    SetAppPathOverride(std::string());
}
} // namespace
