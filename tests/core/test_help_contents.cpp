// The help's contents and index, from the staged help project file and from damaged ones.
#include "core/text/HelpContents.h"
#include "SettingsFixture.h"
#include "core/desktop/WholeFile.h"

#include <set>

namespace {
TEST(HelpContents, TheStagedHelpHasItsTopicsAndAnIndexOfItsOwnPages)
{
    const std::string folder = std::string(std::getenv("KV_STAGE_DIR")) + "/Help";
    const HelpContents help = ReadHelpContents(folder + "/vantorell.qhp");
    ASSERT_EQ(help.error, "");
    // The size is asserted, not just expected, because entry 12 is read right below and must
    // exist.
    ASSERT_EQ(help.contents.size(), 18u);
    EXPECT_EQ(help.contents[0].title, "Kestrova Vantorell Help");
    EXPECT_EQ(help.contents[0].depth, 0);
    EXPECT_EQ(help.contents[12].title, "The Settings and Preferences dialog");
    EXPECT_EQ(help.contents[12].page, "settings.html");
    EXPECT_EQ(help.contents[12].depth, 1);
    EXPECT_GT(help.index.size(), 100u);
    std::set<std::string> pages;
    // An entry may point inside a page, so everything from the # on is cut: "keys.html#alt-h"
    // becomes "keys.html". Without a # the whole name stays, since find gives npos. The set merges
    // repeats.
    for (const auto *list : {&help.contents, &help.index})
        for (const HelpEntry &entry : *list)
            pages.insert(entry.page.substr(0, entry.page.find('#')));
    for (const std::string &page : pages)
        EXPECT_TRUE(IsFile(folder + "/" + page)) << page << " is named but not staged";
}

TEST(HelpContents, PagesOutsideTheFolderAndDamagedFilesAreRefused)
{
    TempFolder folder;
    const std::string path = folder.file("help.qhp");
    // WriteWholeFile gives a value that tests true on failure, so ASSERT_FALSE means the file was
    // written.
    ASSERT_FALSE(WriteWholeFile(path, R"xml(<QtHelpProject><toc><section title="Top" ref="index.html">
        <section title="Away" ref="../../etc/passwd.html"/><section title="Web" ref="http://127.0.0.1/x.html"/>
        <section title="Script" ref="javascript:alert(1)"/><section title="Inner" ref="keys.html#alt-h"/></section></toc>
        <keywords><keyword name="Hidden" ref=".hidden.html"/><keyword name="Keys" ref="keys.html"/></keywords></QtHelpProject>)xml"));
    const HelpContents help = ReadHelpContents(path);
    ASSERT_EQ(help.error, "");
    // Five sections go in and two stay, Top and Inner. The refs to a parent folder, a web address
    // and a script are dropped one by one, without an error for the whole file.
    ASSERT_EQ(help.contents.size(), 2u);
    EXPECT_EQ(help.contents[1].page, "keys.html#alt-h");
    EXPECT_EQ(help.contents[1].depth, 1);
    // A name starting with a dot is refused, so only Keys is left of the two keywords.
    ASSERT_EQ(help.index.size(), 1u);

    // The text stops with its elements still open. Top could be read by then, yet the contents
    // must come back empty rather than in part.
    ASSERT_FALSE(WriteWholeFile(path, "<QtHelpProject><toc><section title=\"Top\" ref=\"index.html\">"));
    EXPECT_NE(ReadHelpContents(path).error.find("is damaged"), std::string::npos);
    EXPECT_TRUE(ReadHelpContents(path).contents.empty());
    EXPECT_NE(ReadHelpContents(folder.file("missing.qhp")).error.find("could not be read"), std::string::npos);
}

TEST(HelpContents, TheIndexFindsKeywordsThatStartWithTheTypedTextFirst)
{
    HelpContents help;
    for (const char *name : {"About", "Back", "Cache", "Download list", "Download Manager", "Queue downloads", "Ünïcode"})
        help.index.push_back({name, "x.html", 0});
    // The results are positions in the index, counted from 0: 3 and 4 start with "down", 5 only
    // contains it.
    EXPECT_EQ(MatchingKeywords(help, "down"), (std::vector<size_t>{3, 4, 5}));
    // The blank in front is ignored, and case is folded for letters beyond ASCII too.
    EXPECT_EQ(MatchingKeywords(help, " ÜNÏ"), (std::vector<size_t>{6}));
    EXPECT_EQ(MatchingKeywords(help, "").size(), 7u);
    EXPECT_TRUE(MatchingKeywords(help, "zebra").empty());
}
} // namespace
