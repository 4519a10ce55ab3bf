// Names that servers and pages give files become plain names in the chosen folder; partial
// files of a program that was killed go at the next start.
#include "core/downloads/DownloadName.h"
#include "core/downloads/DownloadStamps.h"
#include "core/downloads/FileTypeTable.h"
#include "core/downloads/PartialFiles.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Both kinds of slash end a folder part, and only what follows the last one counts. Leading dots,
// control characters, direction marks and trailing dots or blanks are then gone from the result,
// while other UTF-8 text passes unchanged.
TEST(DownloadName, HostileNamesBecomePlainNames)
{
    const std::string rlo = "\xE2\x80\xAE"; // U+202E, right-to-left override
    const struct {
        std::string offered, name;
        // True where nothing usable is left and "download" stands in. A name that was only cleaned
        // gives no message.
        bool message;
    } cases[] = {
        {"report.pdf", "report.pdf", false},
        {"../../x", "x", false},
        {"/etc/passwd", "passwd", false},
        {"..\\..\\x", "x", false},
        {"C:\\Users\\a\\evil.exe", "evil.exe", false},
        {".bashrc", "bashrc", false},
        {"...hidden.txt", "hidden.txt", false},
        {"invoice" + rlo + "txt.desktop", "invoicetxt.desktop", false},
        {"a\xE2\x80\x8E" "b\xE2\x81\xA6" "c\xE2\x81\xA9.txt", "abc.txt", false},
        {std::string("li\nne\r\t\x01\x7f.txt"), "line.txt", false},
        {"trailing. . ", "trailing", false},
        {"caf\xC3\xA9 \xE6\x97\xA5.txt", "caf\xC3\xA9 \xE6\x97\xA5.txt", false},
        {".", "download", true},
        {"..", "download", true},
        {"", "download", true},
        {"dir/", "download", true},
        {" . . ", "download", true},
    };
    for (const auto &c : cases) {
        const DownloadName got = SafeFileName(c.offered);
        EXPECT_EQ(got.name, c.name) << c.offered;
        EXPECT_EQ(!got.message.empty(), c.message) << c.offered;
    }
}

// The limit is 255 bytes, not characters. The first name has 407 bytes and must fill the limit
// exactly, and only its last ending, .gz, is checked.
TEST(DownloadName, LongNamesKeepTheirEndingAndWholeCharacters)
{
    const DownloadName plain = SafeFileName(std::string(400, 'a') + ".tar.gz");
    EXPECT_EQ(plain.name.size(), 255u);
    EXPECT_EQ(plain.name.substr(plain.name.size() - 3), ".gz");

    // 120 characters make 360 bytes. With .pdf taking 4 of the 255, 251 remain, which is no
    // multiple of 3: at most 83 whole characters, or 249 bytes, fit.
    std::string wide; // three bytes a character: a cut must not split one
    for (int i = 0; i < 120; ++i)
        wide += "\xE6\x97\xA5";
    const DownloadName cut = SafeFileName(wide + ".pdf");
    EXPECT_LE(cut.name.size(), 255u);
    EXPECT_EQ(cut.name.substr(cut.name.size() - 4), ".pdf");
    EXPECT_EQ((cut.name.size() - 4) % 3, 0u);
}

TEST(DownloadName, AddressesGiveTheirLastSegmentUnescaped)
{
    EXPECT_EQ(NameFromAddress("http://127.0.0.1:8080/files/a%20b.zip?x=1#y"), "a b.zip");
    EXPECT_EQ(NameFromAddress("http://127.0.0.1:8080/"), "download");
    EXPECT_EQ(NameFromAddress("http://127.0.0.1:8080"), "download");
    // Escaped slashes must not bring a path back: once both functions have run, only the last part
    // is left.
    EXPECT_EQ(SafeFileName(NameFromAddress("http://h/x/..%2F..%2Fetc%2Fpasswd")).name, "passwd");
}

// The type table is shared by the whole program, so the order matters: the test fills it, checks
// against it, then resets it. Case is ignored, and a query after the file name does not hide the
// ending.
TEST(DownloadName, QueuedTypesMatchTheAddressItsFileNameOrTheSuggestedName)
{
    ReplaceAllFileTypes({".zip"});
    EXPECT_TRUE(IsQueuedFileType("http://h/a.ZIP", ""));
    EXPECT_TRUE(IsQueuedFileType("http://h/get?id=3", "a.zip"));
    EXPECT_TRUE(IsQueuedFileType("http://h/a.zip?id=3", ""));
    EXPECT_FALSE(IsQueuedFileType("http://h/get?id=3", "a.pdf"));
    // After the reset .zip is no longer a queued type, so even an address and a suggested name
    // that both end in it do not match.
    ResetFileTypes();
    EXPECT_FALSE(IsQueuedFileType("http://h/a.zip", "a.zip"));
}

TEST(DownloadStamps, AddedAndAttemptedUseTheirSeparators)
{
    // The text " - " does not occur inside " -- ", so these searches tell the two forms apart.
    EXPECT_NE(AddedStamp(0).find(" -- "), std::string::npos);
    EXPECT_EQ(AttemptStamp(0).find(" -- "), std::string::npos);
    EXPECT_NE(AttemptStamp(0).find(" - "), std::string::npos);
}

TEST(PartialFiles, LeftoversOfAProgramThatEndedAreRemovedAndNothingElse)
{
    // The process id keeps test runs at the same time apart, and remove_all clears what an earlier
    // run with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("kv-partial-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "records");
    const std::string records = (root / "records").string();
    const auto touch = [](const fs::path &p) { std::ofstream(p) << "x"; };
    touch(root / "left.zip.kvpart");
    touch(root / "mine.zip.kvpart");
    touch(root / "precious.txt");

    // A program that recorded its partial file and was killed before it could clean up.
    const pid_t child = ::fork();
    // The records must belong to another process that has ended. _exit runs no destructors, so
    // they stay behind as after a kill, and it keeps the child from running on into the rest of
    // the test.
    if (child == 0) {
        new PartialRecord((root / "left.zip.kvpart").string(), records); // never destroyed
        new PartialRecord((root / "precious.txt").string(), records);    // not a partial name
        ::_exit(0);
    }
    // Waiting makes sure the child has written its records and ended, and it frees the process id,
    // which an ended child otherwise still holds.
    int status = 0;
    ::waitpid(child, &status, 0);
    PartialRecord mine((root / "mine.zip.kvpart").string(), records); // this program's own

    // Only left.zip.kvpart counts: mine.zip.kvpart belongs to a running program, and precious.txt
    // is recorded but lacks the partial ending.
    EXPECT_EQ(RemoveLeftoverPartials(records), 1);
    EXPECT_FALSE(fs::exists(root / "left.zip.kvpart"));
    EXPECT_TRUE(fs::exists(root / "mine.zip.kvpart"));
    EXPECT_TRUE(fs::exists(root / "precious.txt"));
    mine.Forget();
    // An empty folder shows that the child's two records went as well, including the one for
    // precious.txt, whose file was kept.
    EXPECT_TRUE(fs::is_empty(root / "records"));
    fs::remove_all(root);
}

TEST(PartialFiles, OpenedFilesOlderThanADayAreCleaned)
{
    const fs::path root = fs::temp_directory_path() / ("kv-opened-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "old");
    fs::create_directories(root / "new");
    std::ofstream(root / "old" / "a.pdf") << "x";
    // The age is set on the folder, and only after the file is written, because creating a file in
    // a folder renews the folder's own time. 25 hours is just past the one-day limit.
    fs::last_write_time(root / "old", fs::file_time_type::clock::now() - std::chrono::hours(25));
    EXPECT_EQ(CleanOpenedFiles(root.string()), 1);
    EXPECT_FALSE(fs::exists(root / "old"));
    EXPECT_TRUE(fs::exists(root / "new"));
    fs::remove_all(root);
}
