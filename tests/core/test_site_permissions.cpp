// Remembered answers to sites' permission requests: kept per site and kind, written at
// once, and nothing a site names can break the file's lines.
#include "core/settings/SitePermissions.h"
#include "core/desktop/WholeFile.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {
// Gives the same path on every call and leaves an earlier test's file in place, so each test has
// to remove or overwrite it first.
std::string tempFile()
{
    static const TempFolder folder; // goes when the test program ends
    return folder.file("Site Permissions.txt");
}
}

TEST(SitePermissions, AnswersAreKeptPerSiteAndKindAndSurviveARestart)
{
    const std::string path = tempFile();
    std::filesystem::remove(path);
    {
        SitePermissions store(path);
        EXPECT_TRUE(store.remember("https://a.example", "notifications", true));
        EXPECT_TRUE(store.remember("https://a.example", "camera", false));
        EXPECT_TRUE(store.remember("http://b.example:8080", "notifications", false));
        EXPECT_TRUE(store.remember("https://a.example", "notifications", false)); // changed, not added
    }
    // Reads the file anew: four calls to remember leave three entries, as the last one replaced
    // the first.
    SitePermissions again(path);
    EXPECT_EQ(again.entries().size(), 3u);
    // The answer is optional: false is a remembered refusal, while nullopt means nothing is
    // remembered for this site and kind.
    EXPECT_EQ(again.answer("https://a.example", "notifications"), false);
    EXPECT_EQ(again.answer("https://a.example", "camera"), false);
    EXPECT_EQ(again.answer("https://a.example", "location"), std::nullopt);
    EXPECT_EQ(again.answer("http://b.example", "notifications"), std::nullopt); // another port is another site
    EXPECT_TRUE(again.forget("https://a.example", "camera"));
    // A new store is opened for the check, so it sees the file and not the memory of the one that
    // changed it.
    EXPECT_EQ(SitePermissions(path).entries().size(), 2u);
    EXPECT_TRUE(again.clear());
    EXPECT_TRUE(SitePermissions(path).entries().empty());
}

TEST(SitePermissions, NothingANameHoldsBreaksTheLinesAndBadLinesAreSkipped)
{
    const std::string path = tempFile();
    // Only the first line counts. The others lack the tabs, hold an unknown answer or have no
    // site.
    ASSERT_FALSE(WriteWholeFile(path, "https://ok.example\tlocation\tAllow\nbroken line\nhttps://x\tcamera\tMaybe\n\tcamera\tAllow\n"));
    SitePermissions store(path);
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.answer("https://ok.example", "location"), true);
    // Written as it stands, the line break would start a second line that names another site; a
    // tab would shift the fields in the same way.
    EXPECT_FALSE(store.remember("https://evil.example\nhttps://ok.example", "camera", true));
    EXPECT_FALSE(store.remember("https://evil.example", "camera\tAllow", true));
    EXPECT_EQ(SitePermissions(path).entries().size(), 1u);
}

TEST(SitePermissions, TheSiteOfAnAddress)
{
    // Scheme and host are lowered and the scheme's default port is dropped, 443 for https and 80
    // for http, so equal sites compare equal as text. Addresses without a web host give an empty
    // site.
    const struct {
        const char *uri, *site;
    } cases[] = {
        {"https://Example.ORG/path?q=1", "https://example.org"}, {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080"},
        {"https://example.org:443/", "https://example.org"},     {"http://example.org:80/", "http://example.org"},
        {"file:///tmp/page.html", ""}, {"about:blank", ""}, {"data:text/html,x", ""}, {"not an address", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SitePermissions::SiteOf(c.uri), c.site) << c.uri;
}
