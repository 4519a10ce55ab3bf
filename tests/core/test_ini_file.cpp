// Our settings files and the ones release 1.0.6 (through QSettings) wrote read each other:
// the fixture was written by it, and what we write for the same values is the same.
#include "core/settings/IniFile.h"
#include "SettingsFixture.h"
#include "core/text/Text.h"
#include "core/desktop/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const std::string trickyTexts[] = {
    "", "plain", "  leading and trailing  ", "a,b;c=d", "\"quoted\"", "back\\slash", "@at", "@@twice",
    "line\nbreak\ttab\rcr", "ctl\x01" "F", "ünïcödé ✓", "%20 not a name", "1.5", "[not a section]",
    "ends with comma,", "\u2000wide space first", "wide space last\u3000", "\U0001F600 outside the basic plane",
};

std::string fixture(const std::string &name)
{
    const char *root = std::getenv("KV_TEST_FIXTURES");
    return std::string(root ? root : "tests/fixtures") + "/" + name;
}

TEST(IniFile, ReadsWhatRelease106Wrote)
{
    IniFile theirs(fixture("qt-config/tricky.ini"));
    theirs.load();
    for (size_t i = 0; i < std::size(trickyTexts); ++i)
        EXPECT_EQ(theirs.value("Download List", " " + std::to_string(i), "<missing>"), trickyTexts[i]) << i;
    EXPECT_EQ(theirs.value("Download List", "typed", "<missing>"), "<missing>"); // a typed value is not ours
    EXPECT_EQ(theirs.value("ünï names", "Control + N", "<missing>"), "x");
}

// Written lines are the same as QSettings' for ordinary texts; for control characters and
// wide spaces the two writers pick different (each readable by the other) escapes.
TEST(IniFile, WritesOrdinaryTextsAsQSettingsDoes)
{
    const std::optional<std::string> written = ReadSmallFile(fixture("qt-config/tricky.ini"), 1 << 20);
    ASSERT_TRUE(written);
    std::set<std::string> theirLines;
    for (const std::string &line : text::Split(*written, '\n'))
        theirLines.insert(line);
    for (size_t i = 0; i < std::size(trickyTexts); ++i) {
        const std::string line = IniFile::escapedName(" " + std::to_string(i)) + "=" + IniFile::escapedValue(trickyTexts[i]);
        if (i == 9 || i == 15 || i == 16)
            continue;
        EXPECT_TRUE(theirLines.count(line)) << line;
    }
    EXPECT_TRUE(theirLines.count("[" + IniFile::escapedName("ünï names") + "]"));
    EXPECT_TRUE(theirLines.count(IniFile::escapedName("Control + N") + "=x"));
}

TEST(IniFile, RoundTripsEveryTextAndName)
{
    TempFolder dir;
    const std::string names[] = {"Download List", " 1", "File Type 0", "Control + N", "slash/in name", "ü", "[x]=y"};
    IniFile ours(dir.file("a.ini"));
    for (const std::string &section : names)
        for (size_t i = 0; i < std::size(trickyTexts); ++i)
            ours.setValue(section, section + std::to_string(i), trickyTexts[i]);
    ASSERT_TRUE(ours.save());
    IniFile again(dir.file("a.ini"));
    again.load();
    for (const std::string &section : names)
        for (size_t i = 0; i < std::size(trickyTexts); ++i)
            EXPECT_EQ(again.value(section, section + std::to_string(i), "<missing>"), trickyTexts[i]) << section << i;
}

// On a full disk a save fails and says so; the old file stays whole, no half-written file is
// left beside it, and once there is room again the next save writes everything. The disk is
// a small file system of the test's own (as root; elsewhere the test is skipped).
TEST(IniFile, AFullDiskKeepsTheOldFileWholeAndTheNextSaveWrites)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file system of its own needs root";
    TempFolder dir;
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
    ASSERT_EQ(::mount("kv-full", dir.path().c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    const std::string path = dir.file("Initialize Variables.ini");
    {
        IniFile first(path);
        first.setValue("Launch Options", "Width", "12000");
        ASSERT_TRUE(first.save());
    }
    const std::optional<std::string> before = ReadSmallFile(path, 1 << 20);
    ASSERT_TRUE(before);
    // Whatever room is left goes to another file.
    const int filler = ::open(dir.file("filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'x');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(filler);

    IniFile settings(path);
    settings.load();
    settings.setValue("Launch Options", "Height", std::string(20000, '9'));
    EXPECT_FALSE(settings.save());
    EXPECT_EQ(ReadSmallFile(path, 1 << 20), before);
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_TRUE(entry.path().filename() == "Initialize Variables.ini" || entry.path().filename() == "filler") << entry.path();
    EXPECT_TRUE(settings.isDirty()); // nothing is taken as saved

    ASSERT_EQ(::unlink(dir.file("filler").c_str()), 0);
    EXPECT_TRUE(settings.save());
    IniFile after(path);
    after.load();
    EXPECT_EQ(after.value("Launch Options", "Width", ""), "12000");
    EXPECT_EQ(after.value("Launch Options", "Height", ""), std::string(20000, '9'));
    ::umount2(dir.path().c_str(), MNT_DETACH);
}

TEST(IniFile, ADeviceOrFifoIsAnEmptyStore)
{
    TempFolder dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
    IniFile fifo(dir.file("fifo.ini")); // never blocks the start-up
    fifo.load();
    EXPECT_EQ(fifo.keyCount("S"), 0);
}
} // namespace
