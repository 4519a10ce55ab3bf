#include "source/ColorCode.h"

#include <QString>
#include <gtest/gtest.h>

namespace {
struct Case {
    const char *name;
    const char *text;
    std::vector<TagRange> ranges;
};

class ColorCodeTest : public testing::TestWithParam<Case> {};

TEST_P(ColorCodeTest, ColoursTheTags)
{
    const Case &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const std::vector<TagRange> ranges = ColorCodeRanges(text);
    ASSERT_EQ(ranges.size(), c.ranges.size()) << c.name;
    for (size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_EQ(ranges[i].start, c.ranges[i].start) << c.name << " range " << i;
        EXPECT_EQ(ranges[i].length, c.ranges[i].length) << c.name << " range " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ColorCodeTest,
    testing::Values(
        Case{"bold", "<b>word</b>", {{0, 3}, {7, 4}}},
        Case{"script keeps its colour", "<script>if (a<b) x();</script><i>y</i>", {{30, 3}, {34, 4}}},
        Case{"lower-case and longer script names count", "<scripts>x/script><b>", {{18, 3}}},
        Case{"gt inside text", "<p>a > b</p>", {{0, 3}, {8, 4}}},
        Case{"unfinished tag ends the pass", "<p>word <unfinished", {{0, 3}}},
        Case{"script without its end", "<b>x</b><SCRIPT>never ends <i>", {{0, 3}, {4, 4}}},
        Case{"empty", "", {}},
        Case{"no tags", "plain text", {}},
        // The ">" before the tag is found first: nothing is coloured for it, then the tag is.
        Case{"stray gt before a tag", "a > b <p>", {{6, 3}}},
        Case{"tag over several lines", "<a\nhref=x\n>t", {{0, 11}}},
        Case{"comment with gt inside", "<!-- a > b -->", {{0, 8}}},
        Case{"text ends right after a tag", "x<br>", {{1, 4}}}),
    [](const testing::TestParamInfo<Case> &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(ColorCode, TwicePassesGiveTheSameRanges)
{
    const QString text = "<html><body><p class=\"a\">x > y</p><script>1<2</script></body></html>";
    EXPECT_EQ(ColorCodeRanges(text), ColorCodeRanges(text));
}

// A text built to make a naive scan go back over the same stretch again and again: a
// hundred thousand stray ">" before one tag. This finishes at once when the work grows
// with the text and would run for minutes if it grew with its square.
TEST(ColorCode, WorkGrowsWithTheTextNotItsSquare)
{
    const QString text = QString(100000, QLatin1Char('>')) + QStringLiteral("<b>");
    const std::vector<TagRange> ranges = ColorCodeRanges(text);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].start, 100000);
    const QString scripts = QStringLiteral("/script>").repeated(50000) + QStringLiteral("<script>");
    EXPECT_TRUE(ColorCodeRanges(scripts).empty());
}
} // namespace

// The program on the new toolkit colours the same spans of the same pages, counted in
// characters (this program counts UTF-16 units, the new one UTF-8 bytes).
#include "TagScanner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {
std::vector<std::pair<size_t, size_t>> inCharacters(const QString &text, const std::vector<TagRange> &ranges)
{
    std::vector<size_t> charAt(size_t(text.size()) + 1);
    size_t chars = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        charAt[size_t(i)] = chars;
        if (i < text.size() && !text.at(i).isLowSurrogate())
            ++chars;
    }
    std::vector<std::pair<size_t, size_t>> out;
    for (const TagRange &r : ranges)
        out.emplace_back(charAt[size_t(r.start)], charAt[size_t(r.start + r.length)] - charAt[size_t(r.start)]);
    return out;
}

std::vector<std::pair<size_t, size_t>> inCharacters(const QByteArray &utf8, const std::vector<TagSpan> &spans)
{
    CharacterCounter count(std::string_view(utf8.constData(), size_t(utf8.size())));
    std::vector<std::pair<size_t, size_t>> out;
    for (const TagSpan &s : spans) {
        const size_t start = count.at(s.start);
        out.emplace_back(start, count.at(s.start + s.length) - start);
    }
    return out;
}
}

TEST(ColorCode, TheNewProgramColoursTheSameSpansOnRealPages)
{
    QList<QByteArray> pages;
    for (const QString &folder : {QStringLiteral(KV_SOURCE_DIR "/assets"), QStringLiteral(KV_SOURCE_DIR "/next/data"),
                                  QStringLiteral(KV_SOURCE_DIR "/bench/fixtures")}) {
        QDirIterator files(folder, {QStringLiteral("*.htm*")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                pages << file.readAll();
        }
    }
    ASSERT_GE(pages.size(), 10);
    // And a page of the cases that count: letters outside ASCII and outside the BMP before
    // tags, stray ">", scripts in mixed case, an unfinished script.
    pages << QByteArray("caf\xC3\xA9 <b>\xF0\x9F\x98\x80</b> a > b <ScRiPt>x<y</sCrIpT><i title=\"\xE2\x9C\x93\">"
                        "\xE6\x97\xA5\xE6\x9C\xAC</i><script>never ends");
    for (const QByteArray &page : pages) {
        const QString text = QString::fromUtf8(page);
        ASSERT_EQ(text.toUtf8(), page) << "a page that is not UTF-8";
        EXPECT_EQ(inCharacters(text, ColorCodeRanges(text)),
                  inCharacters(page, TagSpans(std::string_view(page.constData(), size_t(page.size())))))
            << page.left(80).constData();
    }
}
