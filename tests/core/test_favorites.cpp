// Internet shortcut files and the Favorites folder, in throwaway folders.
#include "core/desktop/Favorites.h"
#include "SettingsFixture.h"
#include "core/desktop/WholeFile.h"

#include <chrono>
#include <filesystem>
#include <sys/stat.h>

namespace {
// Writes the byte order mark, then each unit as two bytes: "[" is 5B 00 with the little end first
// and 00 5B with the big end first. The braces build the string from single characters, so zero
// bytes are kept. A character beyond U+FFFF arrives as two units and needs no special step.
std::string Utf16(std::u16string_view text, bool little)
{
    std::string bytes = little ? "\xff\xfe" : "\xfe\xff";
    for (const char16_t unit : text) {
        const char high = char(unit >> 8), low = char(unit & 0xff);
        bytes += little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// XDG_DATA_HOME has to be set before FavoritesFolder is asked, so that the folder is made under
// the temporary home. root ends in a slash, and the tests append names to it directly.
class Favorites : public testing::Test {
protected:
    TempFolder home;
    std::string root;
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", home.file("data").c_str(), 1);
        root = FavoritesFolder();
    }
    std::string write(const std::string &name, const std::string &bytes)
    {
        const std::string path = home.file(name);
        // A result that tests as false means the file was written.
        EXPECT_FALSE(WriteWholeFile(path, bytes));
        return path;
    }
};

// Only a URL key inside the InternetShortcut section counts, so neither BASEURL nor a URL in
// another section is taken. Blanks around the key and value are dropped. Whatever yields no
// address gives about:blank and not an empty text.
TEST_F(Favorites, ShortcutsGiveTheUrlOfTheirSection)
{
    const struct {
        const char *name;
        std::string bytes;
        const char *address;
    } cases[] = {
        {"plain", "[InternetShortcut]\r\nURL=http://127.0.0.1/a\r\n", "http://127.0.0.1/a"},
        {"a comma is kept", "[InternetShortcut]\nURL=http://127.0.0.1/a,b?c=1,2\n", "http://127.0.0.1/a,b?c=1,2"},
        {"another section first", "[DEFAULT]\r\nBASEURL=http://elsewhere/\r\n[InternetShortcut]\r\nIconIndex=0\r\nURL=http://127.0.0.1/real\r\n",
         "http://127.0.0.1/real"},
        {"key and section ignore case", "[internetshortcut]\nurl = http://127.0.0.1/b \n", "http://127.0.0.1/b"},
        {"the local code page", "[InternetShortcut]\nURL=http://127.0.0.1/caf\xe9\n", "http://127.0.0.1/caf\u00e9"},
        {"UTF-16 little end first", Utf16(u"[InternetShortcut]\r\nURL=http://127.0.0.1/\u65e5\U0001F600\r\n", true),
         "http://127.0.0.1/\u65e5\U0001F600"},
        {"UTF-16 big end first", Utf16(u"[InternetShortcut]\r\nURL=http://127.0.0.1/\u65e5\r\n", false), "http://127.0.0.1/\u65e5"},
        {"empty", "", "about:blank"},
        {"one line", "[InternetShortcut]", "about:blank"},
        {"no URL key", "[InternetShortcut]\nIconFile=x\n", "about:blank"},
        {"an empty URL", "[InternetShortcut]\nURL=\n", "about:blank"},
        {"URL outside the section", "[Other]\nURL=http://no/\n", "about:blank"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShortcutURL(write("x.url", c.bytes)), c.address) << c.name;
}

// The huge file begins with a valid shortcut followed by 3 << 20 = 3145728 blanks, so its size
// alone must make it open blank.
TEST_F(Favorites, FilesThatAreNoShortcutsOpenBlankAtOnce)
{
    EXPECT_EQ(ShortcutURL(home.file("missing.url")), "about:blank");
    EXPECT_EQ(ShortcutURL(home.path()), "about:blank"); // a folder
    const std::string pipe = home.file("pipe.url");
    // Without the pipe the path would merely be missing and give about:blank too, so the test has
    // to stop if it cannot be made.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ShortcutURL(pipe), "about:blank"); // a reader of a FIFO would wait for a writer
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // A huge file is not read into memory.
    EXPECT_EQ(ShortcutURL(write("huge.url", "[InternetShortcut]\nURL=http://127.0.0.1/\n" + std::string(3 << 20, ' '))), "about:blank");
}

TEST_F(Favorites, OnlyWebAndFileAddressesOpen)
{
    const struct {
        const char *address;
        const char *opens; // nullptr: refused
    } cases[] = {
        {"http://127.0.0.1/a", "http://127.0.0.1/a"},
        {" https://127.0.0.1/ ", "https://127.0.0.1/"},
        {"HTTP://127.0.0.1/", "HTTP://127.0.0.1/"},
        {"about:blank", "about:blank"},
        {"file:///home/me/page.html", "file:///home/me/page.html"},
        {"www.example.org", "http://www.example.org"},
        {"example.org:8080/x", "http://example.org:8080/x"},
        {"javascript:document.title='ran'", nullptr},
        {"JavaScript:alert(1).x", nullptr},
        {"data:text/html,<script>1</script>", nullptr},
        {"file://server/share/page.html", nullptr},
        {"http:///nohost", nullptr},
        {"ftp://127.0.0.1/", nullptr},
        {"about:config", nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<std::string> target = ShortcutTarget(c.address);
        // *target is read only when EXPECT_FALSE fails, and then it holds a value.
        if (c.opens)
            EXPECT_EQ(target.value_or("<refused>"), c.opens) << c.address;
        else
            EXPECT_FALSE(target) << c.address << " opened as " << *target;
    }
    EXPECT_EQ(ShortcutRefusal("javascript:x"), "Not opened: javascript:x (shortcuts open only http, https and file addresses)");
}

// Each forbidden character becomes one underscore, so the six after C give six. Leading dots are
// replaced too, while outer blanks and line ends are dropped.
TEST_F(Favorites, NamesFromTitlesAreSafeAndFit)
{
    EXPECT_EQ(FavoriteFileName("A/B: C*?\"<>|"), "A_B_ C______");
    EXPECT_EQ(FavoriteFileName("..hidden"), "__hidden"); // never hidden, never "." or ".."
    EXPECT_EQ(FavoriteFileName("  Title\n"), "Title");
    EXPECT_EQ(FavoriteFileName("evil\u202egnp.url"), "evil_gnp.url"); // no name that reads backwards
    std::string japanese, faces;
    for (int i = 0; i < 95; ++i)
        japanese += "\u65e5"; // 285 bytes
    for (int i = 0; i < 80; ++i)
        faces += "\U0001F600";
    // The titles have 285, 320 and 300 bytes, and .url needs 4 of the 255, so 251 remain: 83
    // characters of three bytes (249) or 62 of four (248). The comparison shows that the name is
    // an unchanged beginning of the title. Writing and reading back proves that the file system
    // takes it.
    for (const std::string &title : {japanese, faces, std::string(300, 'a')}) {
        const std::string name = FavoriteFileName(title);
        EXPECT_LE(name.size() + 4, 255u);
        EXPECT_EQ(title.compare(0, name.size(), name), 0) << "cut between characters";
        EXPECT_FALSE(WriteShortcut(root + name + ".url", "http://127.0.0.1/"));
        EXPECT_EQ(ShortcutURL(root + name + ".url"), "http://127.0.0.1/");
    }
}

TEST_F(Favorites, TheFolderIsMadeOnFirstUseAndConfinesTheWindow)
{
    EXPECT_EQ(root, home.file("data") + "/kestrova-vantorell/Favorites/");
    EXPECT_TRUE(IsFolder(root));
    // Folders are compared and returned without the closing slash that root carries.
    const std::string top = root.substr(0, root.size() - 1);
    std::filesystem::create_directories(root + "Sub/Deeper");
    std::filesystem::create_directories(root + "apple");
    // A folder in the tree is shown as asked, less a closing slash, and its case may differ.
    // Anything that leads out, directly or through "..", shows the top folder: Sub/../.. ends one
    // level above it.
    const struct {
        std::string asked, shown;
    } moves[] = {
        {root + "Sub", root + "Sub"},
        {root + "Sub/Deeper/", root + "Sub/Deeper"},
        {home.file("data/kestrova-vantorell/FAVORITES/Sub"), home.file("data/kestrova-vantorell/FAVORITES/Sub")},
        {root + "Sub/../..", top},
        {root + "..", top},
        {home.file("data"), top},
        {"/", top},
        {top, top},
        {root, top},
    };
    for (const auto &m : moves)
        EXPECT_EQ(ConfinedFolder(m.asked), m.shown) << m.asked;
    // The order ignores case, or Sub would come before apple, and a folder comes before those
    // inside it. The top folder itself is not in the list.
    EXPECT_EQ(FavoriteFolders(top), (std::vector<std::string>{root + "apple", root + "Sub", root + "Sub/Deeper"}));

    // A link in the tree to a file outside it is listed but is not the tree's to delete.
    EXPECT_FALSE(WriteShortcut(root + "b.url", "http://127.0.0.1/"));
    const std::string precious = write("precious.txt", "mine");
    std::filesystem::create_symlink(precious, root + "Link.url");
    ASSERT_EQ(::mkfifo((root + "pipe.url").c_str(), 0600), 0);
    // The pipe is left out although its name ends in .url, since only regular files and links to
    // them belong here.
    EXPECT_EQ(FavoriteFiles(top), (std::vector<std::string>{"b.url", "Link.url"}));
    EXPECT_TRUE(InsideFavorites(root + "b.url"));
    // The link lies in the tree, but the file it leads to does not, and that decides.
    EXPECT_FALSE(InsideFavorites(root + "Link.url"));

    ::setenv("XDG_DATA_HOME", (precious + "/below").c_str(), 1);
    // precious.txt is a file, so no folder can be made below it, and the failure shows as an empty
    // path.
    EXPECT_EQ(FavoritesFolder(), "");
}
} // namespace
