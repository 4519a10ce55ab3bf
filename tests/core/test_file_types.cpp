/*
 * Checks which download addresses a table of file types picks out, and how that table is stored.
 * The table lives in the program's shared state: ReplaceAllFileTypes fills it, MatchesFileType and
 * ListFileTypes read it, so each test calls ResetState first. A type is held as exactly ten
 * characters, cut or padded with blanks, and is compared trimmed and without regard to case with
 * the end of the address.
 */
#include "core/modDefenitions.h"
#include "downloads/FileTypeTable.h"

#include <gtest/gtest.h>

namespace {
struct MatchCase {
    QStringList types;
    const char *url;
    bool queued;
};

class FileTypeMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(FileTypeMatchTest, EndsOfTheWholeUrlText)
{
    const MatchCase &c = GetParam();
    ResetState();
    ReplaceAllFileTypes(c.types);
    EXPECT_EQ(MatchesFileType(QString::fromUtf8(c.url)), c.queued) << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, FileTypeMatchTest,
    testing::Values(MatchCase{{".zip"}, "http://127.0.0.1/a.zip", true},
                    MatchCase{{".zip"}, "http://127.0.0.1/a.ZIP", true},
                    MatchCase{{".ZIP"}, "http://127.0.0.1/a.Zip", true},
                    MatchCase{{".zip"}, "http://127.0.0.1/a.zip?id=3", false},
                    MatchCase{{"zip"}, "http://127.0.0.1/a.gzip", true},
                    MatchCase{{".exe", ".mp3"}, "http://127.0.0.1/song.mp3", true},
                    MatchCase{{".exe"}, "http://127.0.0.1/page.html", false},
                    MatchCase{{"setup.exe"}, "http://127.0.0.1/x/setup.exe", true},
                    MatchCase{{"  .zip  "}, "http://127.0.0.1/a.zip", true},
                    MatchCase{{"          "}, "http://127.0.0.1/anything", true}, // blanks match all
                    MatchCase{{"averylongtype"}, "x.averylongt", true},             // cut to ten
                    MatchCase{{".zip"}, "zip", false},
                    MatchCase{{}, "http://127.0.0.1/a.zip", false}));

TEST(FileTypeTable, ReplaceAllPadsAndListStopsAtTheMarker)
{
    ResetState();
    ReplaceAllFileTypes({".zip", "zip", ".averylongtype"});
    EXPECT_EQ(State().FileTypeCount, 3);
    EXPECT_EQ(ListFileTypes(), QStringList({".zip      ", "zip       ", ".averylong"}));
    EXPECT_EQ(State().FileTypes[3], FileTypeEndMarker);
    // A shorter list must hide what the longer one held: if .zip or zip still counted, x.zip below
    // would match.
    ReplaceAllFileTypes({".a"});
    EXPECT_EQ(ListFileTypes(), QStringList({".a        "}));
    EXPECT_FALSE(MatchesFileType("x.zip"));

    QStringList many;
    for (int i = 0; i < 120; ++i)
        many << QString(".t%1").arg(i);
    // Only 100 of the 120 types are taken; the marker then sits at index 100, so FileTypes needs
    // 101 slots.
    ReplaceAllFileTypes(many);
    EXPECT_EQ(State().FileTypeCount, 100);
    EXPECT_EQ(State().FileTypes[100], FileTypeEndMarker);
}
} // namespace
