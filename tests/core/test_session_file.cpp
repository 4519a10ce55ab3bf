// The windows of a run, kept for the next start: read back as written, bounded, and only
// addresses a window may open again.
#include "core/history/SessionFile.h"
#include "core/desktop/WholeFile.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
std::string tempSession()
{
    static const TempFolder folder; // goes when the test program ends
    const std::string path = folder.file("Session.ini");
    std::filesystem::remove(path);
    return path;
}
}

TEST(SessionFile, WindowsAreReadBackAsWrittenAndOnlyTheUserCanReadThem)
{
    const SessionFile file(tempSession());
    EXPECT_TRUE(file.Read().windows.empty()); // no file: nothing to offer
    SavedSession session;
    session.running = true;
    session.windows = {{"https://example.org/a?b=c#d", 10, 20, 800, 600, false},
                       {"file:///home/user/notes%20one.html", -5, 0, 1024, 700, true}};
    ASSERT_TRUE(file.Write(session));
    const SavedSession back = file.Read();
    EXPECT_TRUE(back.running);
    EXPECT_EQ(back.windows, session.windows);
    // Masking with 0777 drops the file-type bits of st_mode, so only the permissions are compared.
    struct stat info {};
    ASSERT_EQ(::stat(file.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    session.running = false;
    session.windows.pop_back();
    ASSERT_TRUE(file.Write(session)); // written whole: the second window is gone
    EXPECT_EQ(file.Read().windows.size(), 1u);
    EXPECT_FALSE(file.Read().running);
    EXPECT_TRUE(file.Remove());
    EXPECT_TRUE(file.Remove()); // already gone is fine
}

TEST(SessionFile, AHostileFileOpensNothingItShouldNot)
{
    const std::string path = tempSession();
    // The file claims 100000 windows while 200 sections follow; the count read must stop at
    // MaxWindows.
    std::string text = "[Session]\nRunning=1\nWindows=100000\n";
    const char *const addresses[] = {"javascript:alert(1)", "data:text/html,x", "kestrova-proceed:1", "https://ok.example/", "about:blank"};
    for (int i = 0; i < 5; ++i)
        text += "[Window" + std::to_string(i + 1) + "]\nAddress=" + addresses[i] + "\nX=zz\nWidth=99999999999999\n";
    // These 195 acceptable addresses are there to reach the limit even after the bad ones are left
    // out.
    for (int i = 6; i <= 200; ++i)
        text += "[Window" + std::to_string(i) + "]\nAddress=https://many.example/" + std::to_string(i) + "\n";
    ASSERT_FALSE(WriteWholeFile(path, text));
    const SavedSession read = SessionFile(path).Read();
    ASSERT_EQ(read.windows.size(), SessionFile::MaxWindows);
    EXPECT_EQ(read.windows[0].address, "https://ok.example/");
    EXPECT_EQ(read.windows[0].x, 0);
    EXPECT_EQ(read.windows[0].width, 0);
}
