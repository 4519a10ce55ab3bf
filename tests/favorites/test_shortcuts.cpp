/*
 * Tries the functions behind favorite files directly, with no window. ShortcutURL() gets files of
 * many shapes, and about:blank is its answer wherever no address can be read. SafeFileName() and
 * WriteShortcut() work as a pair, one turning a page title into a name and the other creating the
 * file under it, so long names are also tested by writing them to disk. Each test works in a
 * temporary folder of its own.
 */
#include "favorites/modGetFavoritesFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct ShortcutCase {
    const char *name;
    // Bytes exactly as they lie in the file, in any encoding, whereas address is read as UTF-8.
    QByteArray content;
    const char *address;
};

class ShortcutTest : public testing::TestWithParam<ShortcutCase> {};

TEST_P(ShortcutTest, ReadsTheUrlOfTheShortcutSection)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.url");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().content);
    file.close();
    EXPECT_EQ(ShortcutURL(path), QString(GetParam().address)) << GetParam().name;
}

// BASEURL ends in the same letters as the wanted key and stands in an earlier section, so a plain
// search for "URL=" would find the wrong one. The byte e9 alone isn't valid UTF-8 here and has to
// be read by the local code page.
INSTANTIATE_TEST_SUITE_P(
    Files, ShortcutTest,
    testing::Values(ShortcutCase{"plain", "[InternetShortcut]\r\nURL=http://127.0.0.1/a\r\n", "http://127.0.0.1/a"},
                    ShortcutCase{"comma kept", "[InternetShortcut]\nURL=http://127.0.0.1/a,b?c=1,2\n", "http://127.0.0.1/a,b?c=1,2"},
                    ShortcutCase{"leading section",
                                 "[DEFAULT]\r\nBASEURL=http://elsewhere/\r\n[InternetShortcut]\r\nIconIndex=0\r\nURL=http://127.0.0.1/real\r\n",
                                 "http://127.0.0.1/real"},
                    ShortcutCase{"local code page", "[InternetShortcut]\nURL=http://127.0.0.1/caf\xe9\n",
                                 "http://127.0.0.1/caf\u00e9"},
                    ShortcutCase{"empty", "", "about:blank"},
                    ShortcutCase{"one line", "[InternetShortcut]", "about:blank"},
                    ShortcutCase{"no url key", "[InternetShortcut]\nIconFile=x\n", "about:blank"},
                    ShortcutCase{"url outside the section", "[Other]\nURL=http://no/\n", "about:blank"}));

TEST(Shortcuts, Utf16FilesWithAByteOrderMarkRead)
{
    QTemporaryDir dir;
    const QString text = "[InternetShortcut]\r\nURL=http://127.0.0.1/\u65e5\u672c\r\n";
    for (const bool little : {true, false}) {
        QByteArray bytes = little ? QByteArray("\xff\xfe") : QByteArray("\xfe\xff");
        for (const QChar ch : text) {
            // Splits a UTF-16 unit in two: U+65E5 becomes E5 65 after the mark FF FE and 65 E5
            // after FE FF.
            const char high = char(ch.unicode() >> 8), low = char(ch.unicode() & 0xff);
            bytes += little ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
        }
        QFile file(dir.filePath("wide.url"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_EQ(ShortcutURL(file.fileName()), QString("http://127.0.0.1/\u65e5\u672c")) << (little ? "LE" : "BE");
    }
}

TEST(Shortcuts, LongNonLatinTitlesMakeNamesThatFit)
{
    // 95 Japanese characters are 285 bytes: the name is cut to fit, between characters.
    QTemporaryDir dir;
    for (const QString &title : {QString(95, QChar(0x65e5)), QString::fromUcs4(U"\U0001F600").repeated(80), QString(300, 'a')}) {
        const QString name = SafeFileName(title);
        // The 4 is for ".url", which leaves 251 bytes: at most 83 of the three-byte characters
        // (249 bytes) or 62 of the four-byte ones (248).
        EXPECT_LE(name.toUtf8().size() + 4, 255);
        EXPECT_TRUE(title.startsWith(name));
        // Beyond U+FFFF a character takes two QChars; ending on the first would leave half of one.
        EXPECT_FALSE(name.back().isHighSurrogate());
        EXPECT_TRUE(WriteShortcut(dir.filePath(name + ".url"), "http://127.0.0.1/"));
    }
}

TEST(Shortcuts, UnreadableFilesOpenBlank)
{
    EXPECT_EQ(ShortcutURL("/nonexistent/x.url"), QString("about:blank"));
    QTemporaryDir dir;
    EXPECT_EQ(ShortcutURL(dir.path()), QString("about:blank")); // a folder
}

TEST(Shortcuts, WrittenShortcutsReadBackAndNamesAreSafe)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.url");
    ASSERT_TRUE(WriteShortcut(path, "http://127.0.0.1/x,y"));
    EXPECT_EQ(ShortcutURL(path), QString("http://127.0.0.1/x,y"));
    EXPECT_EQ(SafeFileName("A/B: C*?\"<>|"), QString("A_B_ C______"));
    EXPECT_EQ(SafeFileName("..hidden"), QString("_.hidden")); // never a hidden file
}

TEST(Shortcuts, TheFolderIsMadeOnFirstUse)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString folder = FavoritesFolder();
    EXPECT_EQ(folder, home.path() + "/kestrova-vantorell/Favorites/");
    EXPECT_TRUE(QDir(folder).exists());
    QFile blocker(home.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where a folder is needed, so nothing can be made below it. The empty
    // result is how callers learn of it.
    qputenv("XDG_DATA_HOME", home.filePath("file/below").toUtf8());
    EXPECT_EQ(FavoritesFolder(), QString());
}
} // namespace
