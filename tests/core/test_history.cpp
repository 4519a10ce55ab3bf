// Visited pages: counted per address, found by words, completed most visited first,
// forgotten by time or by hand; typed text is only ever a value, never SQL or a pattern.
#include "core/history/History.h"
#include "core/desktop/WholeFile.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {
// Times are in microseconds. An hour is 3,600,000,000 of them, more than a 32-bit int holds, hence
// the LL on the first factor.
constexpr int64_t Hour = 3600LL * 1000 * 1000;

// The static folder is shared by all tests of this file, so each test uses a database name of its
// own.
std::string tempDatabase(const std::string &name)
{
    static const TempFolder folder; // goes when the test program ends
    const std::string path = folder.file(name);
    // SQLite may keep a -wal and a -shm file beside the database. They have to go with it, or a
    // new database could meet the log of an old one. Removing a file that does not exist is no
    // error.
    for (const char *tail : {"", "-wal", "-shm"})
        std::filesystem::remove(path + tail);
    return path;
}

std::vector<std::string> addresses(const std::vector<History::Page> &pages)
{
    std::vector<std::string> out;
    for (const auto &p : pages)
        out.push_back(p.address);
    return out;
}
}

TEST(History, VisitsAreCountedKeptAndListedNewestFirst)
{
    const std::string path = tempDatabase("count.sqlite");
    // The clock is read once, so that the stored times can be compared exactly further down.
    const int64_t now = History::Now();
    {
        // The block closes this History before the file is opened again, so the checks below see
        // what reached the disk and not what was held in memory.
        History h(path);
        ASSERT_TRUE(h.ok()) << h.error();
        EXPECT_TRUE(h.Visit("https://news.example/", "News", now - 3 * Hour));
        EXPECT_TRUE(h.Visit("https://www.example.org/recipes", "Recipes", now - 2 * Hour));
        EXPECT_TRUE(h.Visit("https://news.example/", "", now - Hour)); // no title yet: the old one stays
        EXPECT_TRUE(h.SetTitle("https://www.example.org/recipes", "Good recipes"));
    }
    History again(path); // after the program ended
    const auto all = again.Search("", 10);
    // The news page was seen first, but its second visit, one hour ago, is later than the one to
    // the recipes two hours ago, so it leads.
    ASSERT_EQ(addresses(all), (std::vector<std::string>{"https://news.example/", "https://www.example.org/recipes"}));
    EXPECT_EQ(all[0].title, "News");
    EXPECT_EQ(all[0].visits, 2);
    EXPECT_EQ(all[0].lastVisit, now - Hour);
    EXPECT_EQ(all[1].title, "Good recipes");
    // Case is ignored, and each word has to be found: "recipes" alone would match, but "recipes
    // nowhere" finds nothing.
    EXPECT_EQ(addresses(again.Search("good RECIPES", 10)), std::vector<std::string>{"https://www.example.org/recipes"});
    EXPECT_TRUE(again.Search("recipes nowhere", 10).empty());
}

TEST(History, CompletionMatchesWhatPeopleTypeMostVisitedFirst)
{
    History h(tempDatabase("complete.sqlite"));
    ASSERT_TRUE(h.ok()) << h.error();
    for (int i = 0; i < 3; ++i)
        h.Visit("https://www.example.com/often", "Example often");
    h.Visit("http://example.com/once", "Once");
    h.Visit("https://other.test/", "An example title");
    h.Visit("https://100percent.test/a_b", "Percent");
    const struct {
        const char *typed;
        std::vector<std::string> expected;
    } cases[] = {
        {"exa", {"https://www.example.com/often", "http://example.com/once", "https://other.test/"}},
        {"https://www.example.com/o", {"https://www.example.com/often", "http://example.com/once"}},
        {"  EXAMPLE.COM/on ", {"http://example.com/once"}},
        {"h", {}}, // not every address through its scheme
        {"", {}},
        // Pattern characters are letters like any other.
        {"%", {}},
        {"100percent.test/a_", {"https://100percent.test/a_b"}},
        {"100percent.test/a%", {}},
        {"' OR 1=1 --", {}},
    };
    // The same answers from the database and from the index in memory.
    for (bool indexed : {false, true}) {
        // LoadIndexStep returns true once everything is read, so the empty loop loads the four
        // pages two at a time. In the first round "indexed" is false and the step is not even
        // called, which leaves the answers to the database.
        while (indexed && !h.LoadIndexStep(2)) {
        }
        for (const auto &c : cases)
            EXPECT_EQ(addresses(h.Complete(c.typed, 8)), c.expected) << c.typed << (indexed ? " (index)" : "");
        EXPECT_EQ(h.Complete("exa", 1).size(), 1u);
        EXPECT_EQ(addresses(h.Complete("ww", 8)), std::vector<std::string>{"https://www.example.com/often"}); // "www." typed out
    }
    // The index follows visits, new pages and deletions.
    for (int i = 0; i < 4; ++i)
        h.Visit("http://example.com/once", "Once");
    h.Visit("https://example.net/new", "New");
    h.Remove({"https://www.example.com/often"});
    // Four more visits bring the "once" page to five, which puts it first. The removed page is
    // gone from the answers although it had been loaded.
    EXPECT_EQ(addresses(h.Complete("exa", 8)),
              (std::vector<std::string>{"http://example.com/once", "https://example.net/new", "https://other.test/"}));
}

TEST(History, VisitsWhileTheIndexLoadsAreNeitherLostNorDoubled)
{
    History h(tempDatabase("loading.sqlite"));
    ASSERT_TRUE(h.ok()) << h.error();
    for (int i = 0; i < 10; ++i)
        h.Visit("https://site" + std::to_string(i) + ".example/", "Site");
    // Ten pages in steps of three: the first step cannot finish, so the changes below fall in the
    // middle of loading.
    EXPECT_FALSE(h.LoadIndexStep(3));
    h.Visit("https://site1.example/", "Site"); // read already
    h.Visit("https://site8.example/", "Site"); // not yet
    h.Visit("https://site10.example/", "Site"); // new
    h.Remove({"https://site9.example/"});
    while (!h.LoadIndexStep(3)) {
    }
    const auto found = h.Complete("site", 20);
    // Ten pages, plus the new site10, less the removed site9, is ten again.
    ASSERT_EQ(found.size(), 10u);
    // The two pages visited again come first with exactly two visits each. A count of one would
    // mean a lost visit, three a visit counted both when it was made and when its row was loaded.
    EXPECT_EQ(found[0].visits, 2);
    EXPECT_EQ(found[1].visits, 2);
    EXPECT_EQ(addresses(h.Complete("site1", 20)), (std::vector<std::string>{"https://site1.example/", "https://site10.example/"}));
    EXPECT_TRUE(h.Complete("site9", 20).empty());
}

TEST(History, ClearingByTimeKeepsOlderVisitsAndRemoveForgetsAPage)
{
    History h(tempDatabase("clear.sqlite"));
    ASSERT_TRUE(h.ok()) << h.error();
    const int64_t now = History::Now();
    h.Visit("https://old.example/", "Old", now - 48 * Hour);
    h.Visit("https://both.example/", "Both", now - 30 * Hour);
    h.Visit("https://both.example/", "Both", now - Hour / 2);
    h.Visit("https://new.example/", "New", now - Hour / 4);
    // The last hour: the page seen only then goes, the other keeps its earlier visit.
    auto recent = h.HostsSince(now - 2 * Hour);
    // The order in which HostsSince returns hosts is not part of the check, so they are sorted
    // first.
    std::sort(recent.begin(), recent.end());
    EXPECT_EQ(recent, (std::vector<std::string>{"both.example", "new.example"}));
    // Two visits fall in the last hour, but the result is 1: it counts the pages that vanish, and
    // both.example still has its visit of 30 hours ago.
    EXPECT_EQ(h.ClearSince(now - Hour), 1);
    const auto left = h.Search("", 10);
    ASSERT_EQ(addresses(left), (std::vector<std::string>{"https://both.example/", "https://old.example/"}));
    EXPECT_EQ(left[0].visits, 1);
    // The last visit has to move back with the count, or the page would keep the time of a visit
    // that was cleared.
    EXPECT_EQ(left[0].lastVisit, now - 30 * Hour);
    EXPECT_TRUE(h.Remove({"https://old.example/"}));
    EXPECT_EQ(addresses(h.Search("", 10)), std::vector<std::string>{"https://both.example/"});
    EXPECT_EQ(h.ClearSince(0), 1);
    EXPECT_EQ(h.Count(), 0);
}

TEST(History, AFileThatIsNoDatabaseIsReportedAndLeftAlone)
{
    const std::string path = tempDatabase("not-a-database.sqlite");
    // An SQLite file starts with a fixed header text, which 4096 times the letter x is not.
    const std::string bytes(4096, 'x');
    ASSERT_FALSE(WriteWholeFile(path, bytes)); // no error
    History h(path);
    EXPECT_FALSE(h.ok());
    EXPECT_FALSE(h.error().empty());
    // After a failed opening the object can still be called: a visit is refused with false, and
    // the file keeps its bytes.
    EXPECT_FALSE(h.Visit("https://example.org/", "Example"));
    EXPECT_EQ(ReadSmallFile(path, 1 << 20), bytes);
}

TEST(History, OnlyPagesOfTheWebAndFilesOfTheUserAreRecorded)
{
    // The second argument of Recordable is the program's folder. A file: address below it is not
    // recorded, other files are, and the scheme may be in capitals.
    const struct {
        const char *address;
        bool recorded;
    } cases[] = {
        {"https://example.org/", true},
        {"HTTP://example.org/", true},
        {"file:///home/user/notes.html", true},
        {"file:///opt/kestrova/StartPage/index.html", false},
        {"about:blank", false},
        {"data:text/html,hello", false},
        {"javascript:alert(1)", false},
        {"kestrova-proceed:0123", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(History::Recordable(c.address, "/opt/kestrova"), c.recorded) << c.address;
    // An address of 9020 characters is refused for its length alone, as the same site with a short
    // address is recorded above.
    EXPECT_FALSE(History::Recordable("https://example.org/" + std::string(9000, 'a'), "/opt/kestrova"));
}
