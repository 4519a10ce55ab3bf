// Our settings files and the ones release 1.0.6 (through QSettings) wrote read each other:
// the fixture was written by it, and what we write for the same values is the same.
#include "IniFile.h"
#include "SettingsFixture.h"
#include "Text.h"
#include "WholeFile.h"

#include <fstream>
#include <sys/stat.h>
#include <set>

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

TEST(IniFile, ADeviceOrFifoIsAnEmptyStore)
{
    TempFolder dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
    IniFile fifo(dir.file("fifo.ini")); // never blocks the start-up
    fifo.load();
    EXPECT_EQ(fifo.keyCount("S"), 0);
}
} // namespace
