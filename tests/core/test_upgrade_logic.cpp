// The version page, the upgrader's two words and the signed release statement: what a page
// or a server may send, and what the programs make of it.
#include "core/upgrade/UpgradeArguments.h"
#include "core/upgrade/UpgradeLogic.h"
#include "core/upgrade/VersionPage.h"
#include "core/desktop/WholeFile.h"
#include "support/SigningKey.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(UpgradeArguments, OnlyAnHttpAddressAndAWholeSizeInRangePass)
{
    const struct {
        std::vector<std::string> words;
        bool accepted;
    } cases[] = {
        {{}, false},
        {{"http://127.0.0.1/k"}, false},
        {{"http://127.0.0.1/k", "2000"}, true},
        {{"https://127.0.0.1:8443/k.bin", "1"}, true},
        {{"http://127.0.0.1/k", "32767"}, true},
        {{"http://127.0.0.1/k", "0"}, false},
        {{"http://127.0.0.1/k", "32768"}, false},
        {{"http://127.0.0.1/k", "99999"}, false},
        {{"http://127.0.0.1/k", "12abc"}, false},
        {{"http://127.0.0.1/k", "2.5"}, false},
        {{"http://127.0.0.1/k", "-5"}, false},
        {{"http://127.0.0.1/k", "+5"}, false},
        {{"http://127.0.0.1/k", "7\n"}, false},
        {{"http://127.0.0.1/k", " 7"}, false},
        {{"http://127.0.0.1/k\n", "7"}, false},
        {{"http://127.0.0.1/a b", "7"}, false},
        {{"--gtk-debug=all", "7"}, false},
        {{"http://127.0.0.1/k", "7", "--display", ":9"}, false},
        {{"file:///etc/passwd", "7"}, false},
        {{"javascript:alert(1)", "7"}, false},
        {{"/k.bin", "7"}, false},
        {{"http:///k.bin", "7"}, false},
    };
    for (const auto &c : cases) {
        std::string shown;
        for (const std::string &w : c.words)
            shown += "[" + w + "]";
        const auto read = ReadUpgradeArguments(c.words);
        EXPECT_EQ(read.has_value(), c.accepted) << shown;
        if (read) {
            EXPECT_EQ(read->sizeKb, std::stoi(c.words[1])) << shown;
        }
    }
}

namespace {
PageElement title(const std::string &text) { return {"TITLE", text, ""}; }
PageElement meta(const std::string &name, const std::string &content) { return {"META", content, name}; }
const std::string Title = "Kestrova Vantorell - Version Information";
}

TEST(VersionPage, ReadsTheFiveNamesAndComparesByPrecedence)
{
    std::string size = "old size", location = "old location";
    VersionPageResult page = ReadVersionPage({title("kestrova VANTORELL - version information"), meta("major", "1"),
                                              meta("Minor", "0.5"), meta("REVISION", "7.5 and more"),
                                              meta("filesize", "500"), meta("LocationURL", "http://x/K.bin"), meta("other", "9")},
                                             size, location);
    EXPECT_EQ(page.outcome, VersionPageResult::NotFound);
    EXPECT_TRUE(page.valuesFound);
    EXPECT_EQ(page.major, 1);
    EXPECT_EQ(page.minor, 0);    // a half goes to the even neighbour
    EXPECT_EQ(page.revision, 8); // 7.5 reads as 8
    EXPECT_EQ(size, "500");
    EXPECT_EQ(location, "http://x/K.bin");

    // A page without them keeps the texts; a wrong title after the values still fails.
    page = ReadVersionPage({meta("MAJOR", "3"), title("Index of /")}, size, location);
    EXPECT_EQ(page.outcome, VersionPageResult::Error);
    EXPECT_EQ(size, "500");
    page = ReadVersionPage({title(Title), meta("description", "x")}, size, location);
    EXPECT_FALSE(page.valuesFound);
    EXPECT_THROW(ReadVersionPage({meta("MAJOR", "40000")}, size, location), std::out_of_range);
    EXPECT_THROW(ReadVersionPage({meta("MINOR", "1e300")}, size, location), std::out_of_range);

    const struct {
        int major, minor, revision;
        bool newer;
    } versions[] = {{1, 1, 0, false}, {1, 1, 1, true}, {1, 2, 0, true}, {2, 0, 0, true},
                    {0, 9, 9, false}, {1, 0, 9, false}, {1, 0, 6, false}, {0, 1, 0, false}};
    for (const auto &v : versions)
        EXPECT_EQ(IsNewerThanRunning(v.major, v.minor, v.revision), v.newer) << VersionText(v.major, v.minor, v.revision);
}

TEST(ReleaseCheck, OnlyANewerReleaseSignedForThisProgramMatchingItsBytesPasses)
{
    SigningKey key, otherKey;
    const std::string release(70000, 'r');
    const std::string statement = ReleaseStatement("1.1.1", int64_t(release.size()), Sha256(release));
    auto signedBy = [&](const std::string &text) { return key.sign(text); };
    std::string tampered = release;
    tampered[1000] ^= 1;
    const std::string otherProgram = "program: something-else\nversion: 1.1.1\nsize: 70000\nsha256: " + HexText(Sha256(release)) + "\n";
    const std::string older = ReleaseStatement("1.0.6", int64_t(release.size()), Sha256(release));
    const std::string twice = statement + "version: 9.9.9\n";
    const struct {
        const char *what;
        std::string release, statement, signature;
        const char *refusal; // nullptr: accepted
    } cases[] = {
        {"good", release, statement, signedBy(statement), nullptr},
        {"tampered byte", tampered, statement, signedBy(statement), "does not match"},
        {"other key", release, statement, otherKey.sign(statement), "not signed by Kestrova"},
        {"signature of the file alone", release, statement, signedBy(release), "not signed by Kestrova"},
        {"no signature", release, statement, "", "not signed by Kestrova"},
        {"another program", release, otherProgram, signedBy(otherProgram), "signed for another program (\"something-else\")"},
        {"older", release, older, signedBy(older), "version 1.0.6, not newer than this version 1.1.0"},
        {"a key given twice", release, twice, signedBy(twice), "cannot be read"},
        {"empty file", "", ReleaseStatement("1.1.1", 0, Sha256("")), signedBy(ReleaseStatement("1.1.1", 0, Sha256(""))), "does not match"},
    };
    for (const auto &c : cases) {
        const auto refusal = CheckRelease(c.release, c.statement, c.signature, key.publicKey());
        if (!c.refusal) {
            EXPECT_FALSE(refusal) << c.what << ": " << *refusal;
            continue;
        }
        ASSERT_TRUE(refusal) << c.what;
        EXPECT_NE(refusal->find(c.refusal), std::string::npos) << c.what << ": " << *refusal;
        EXPECT_NE(refusal->find("the program was not changed"), std::string::npos) << c.what;
    }
}

TEST(UpgradeTexts, APasswordInTheAddressNeverShowsAndTheRateLineReads)
{
    const std::string url = "http://maker:hunter2%21secret@127.0.0.1:8080/K.bin";
    EXPECT_EQ(DisplayedAddress(url), "http://127.0.0.1:8080/K.bin");
    for (const std::string &quoted : {"Error transferring " + url + ": refused", std::string("auth for maker:hunter2!secret failed"),
                                      std::string("password hunter2!secret")}) {
        const std::string shown = WithoutUserInfo(quoted, url);
        EXPECT_EQ(shown.find("hunter2"), std::string::npos) << shown;
    }
    EXPECT_EQ(RateLine(1536000, 2000, 12), "1,500.00 KB/ 2000 KB @ 12.00 KB/s");
    EXPECT_EQ(RateLine(0, 64, 0), "0.00 KB/ 64 KB @ 0.00 KB/s");
    RateMeter meter;
    EXPECT_NEAR(meter.tick(0, 1000), 0, 1e-9);
    EXPECT_NEAR(meter.tick(10240, 2000), 10, 1e-9);
    EXPECT_NEAR(meter.tick(20480, 2000), 0, 1e-9); // the same moment divides by nothing
    EXPECT_GE(meter.tick(30720, 500), 0);          // past midnight
}

TEST(UpgradeFile, ReplacingKeepsTheModeOrLeavesTheOldFile)
{
    const fs::path folder = fs::temp_directory_path() / ("kv-upgrade-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string target = (folder / "kestrova-vantorell").string();
    ASSERT_FALSE(WriteWholeFile(target, "old", 0750));
    EXPECT_FALSE(ReplaceProgramFile(target, "new program"));
    EXPECT_EQ(ReadSmallFile(target, 100), "new program");
    struct stat info {};
    ::stat(target.c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0750u);
    const auto refused = ReplaceProgramFile((folder / "missing" / "kestrova-vantorell").string(), "x");
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("could not be written"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}
