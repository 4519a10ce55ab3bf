// The upgrade download against releases served from 127.0.0.1: the program file is replaced
// exactly once, in the good case only (a newer release, signed, whole, in time), and what a
// server sends is held only up to the size the version page gave.
#include "upgrader/UpgradeDownload.h"
#include "core/upgrade/UpgradeLogic.h"
#include "core/desktop/WholeFile.h"
#include "support/SigningKey.h"
#include "support/TinyHttpServer.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

class UpgradeDownloadTest : public testing::Test {
protected:
    static inline TinyHttpServer *server = nullptr;
    static inline SigningKey *key = nullptr;
    static inline std::string release;
    fs::path folder;
    std::string target;

    static void publish(const std::string &path, const std::string &body, const std::string &version = "1.1.1",
                        const std::string *describes = nullptr)
    {
        const std::string &file = describes ? *describes : body;
        const std::string statement = ReleaseStatement(version, int64_t(file.size()), Sha256(file));
        server->set(path, {200, "application/octet-stream", body});
        server->set(path + ".statement", {200, "text/plain", statement});
        server->set(path + ".sig", {200, "application/octet-stream", key->sign(statement)});
    }
    static TinyHttpServer::Answer raw(const std::string &head, const std::string &repeat = std::string(), long times = 0,
                                      int pauseMs = 0)
    {
        TinyHttpServer::Answer answer;
        answer.raw = head;
        answer.repeat = repeat;
        answer.times = times;
        answer.pauseMs = pauseMs;
        return answer;
    }

    static void SetUpTestSuite()
    {
        server = new TinyHttpServer;
        key = new SigningKey;
        SetUpgradePublicKey(key->publicKey());
        for (int i = 0; i < 70000; ++i) // not a multiple of the chunk, more than one chunk
            release += char(i * 7);
        std::string tampered = release;
        tampered[1000] ^= 1;
        publish("/good.bin", release);
        publish("/tampered.bin", tampered, "1.1.1", &release);
        publish("/older.bin", release, "1.0.6");
        server->set("/unsigned.bin", {200, "application/octet-stream", release});
        publish("/cut.bin", release);
        server->set("/cut.bin", raw("HTTP/1.1 200 OK\r\nContent-Length: 70000\r\nConnection: close\r\n\r\n" + release.substr(0, 30000)));
        server->set("/cut-unannounced.bin", raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + release.substr(0, 30000)));
        server->set("/stall.bin", {200, "", "", true});
        const std::string open = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
        server->set("/endless.bin", raw(open, std::string(65536, 'x'), -1));
        server->set("/trickle.bin", raw(open, "x", -1, 100));
        server->set("/huge.bin", raw("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n", std::string(1024, 'x'), 50));
        publish("/endless-sig.bin", release);
        server->set("/endless-sig.bin.sig", raw(open, std::string(65536, 's'), -1));
        server->set("/slow-start.bin", raw(open, "", 1, 1000));
        UpgradeDownload::RequestTimeoutMs = 1500;
        TransferLimits::GraceMs = 2000; // then 64 KB/s: 3 s in all for the 64 KB asked for
        TransferLimits::FloorKbPerSecond = 64;
    }

    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("kv-upgrade-download-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        target = (folder / "kestrova-vantorell").string();
        ASSERT_FALSE(WriteWholeFile(target, "the old program", 0700));
    }
    void TearDown() override { fs::remove_all(folder); }

    struct Outcome {
        bool finished = false, replaced = false;
        std::string text, answered;
        size_t mostHeld = 0;
    };
    Outcome download(const std::string &url, int16_t sizeKb = 64, const std::string &into = std::string())
    {
        Outcome outcome;
        UpgradeDownload run({url, sizeKb}, into.empty() ? target : into);
        run.Answered = [&](const std::string &shown) { outcome.answered = shown; };
        run.Progress = [&] { outcome.mostHeld = std::max(outcome.mostHeld, run.bodyCapacity()); };
        run.Finished = [&](bool replaced, const std::string &text) {
            outcome.finished = true;
            outcome.replaced = replaced;
            outcome.text = text;
        };
        run.Start();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!outcome.finished && std::chrono::steady_clock::now() < end)
            g_main_context_iteration(nullptr, TRUE);
        EXPECT_TRUE(outcome.finished) << url;
        return outcome;
    }
    std::string programFile() { return ReadSmallFile(target, 1 << 20).value_or("(unreadable)"); }
};

TEST_F(UpgradeDownloadTest, OnlyAVerifiedNewerReleaseReplacesTheProgram)
{
    const struct {
        const char *path, *reason;
    } cases[] = {
        {"/tampered.bin", "does not match"},
        {"/older.bin", "not newer"},
        {"/unsigned.bin", "signature could not be fetched"},
        {"/cut.bin", "incomplete"},
        {"/cut-unannounced.bin", "incomplete"},
        {"/missing.bin", "the server answered 404"},
        {"/stall.bin", "timed out"},
        {"/endless.bin", "more than the upgrade's 64 KB"},
        {"/huge.bin", "announced 2147483648 bytes"},
        {"/endless-sig.bin", "signature is too large"},
        {"/trickle.bin", "too slow"},
    };
    for (const auto &c : cases) {
        const Outcome outcome = download(server->url(c.path));
        EXPECT_FALSE(outcome.replaced) << c.path;
        EXPECT_NE(outcome.text.find(c.reason), std::string::npos) << c.path << ": " << outcome.text;
        EXPECT_EQ(programFile(), "the old program") << c.path;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << c.path;
    }
}

TEST_F(UpgradeDownloadTest, AnEndlessBodyIsHeldOnlyUpToTheGivenSize)
{
    // The server sends as fast as loopback goes; what is held stays within the size the
    // version page gave plus its margin, and the transfer stops there.
    const Outcome outcome = download(server->url("/endless.bin"), 2048);
    EXPECT_NE(outcome.text.find("more than the upgrade's 2048 KB"), std::string::npos) << outcome.text;
    EXPECT_GT(outcome.mostHeld, 0u);
    EXPECT_LE(int64_t(outcome.mostHeld), TransferLimits::maxBodyBytes(2048) + 64);
}

TEST_F(UpgradeDownloadTest, TheGoodReleaseReplacesItOnceKeepingItsMode)
{
    const Outcome outcome = download(server->url("/good.bin"));
    EXPECT_TRUE(outcome.replaced) << outcome.text;
    EXPECT_EQ(outcome.text, "Download complete.");
    EXPECT_EQ(programFile(), release);
    struct stat info {};
    ::stat(target.c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    const Outcome unwritable = download(server->url("/good.bin"), 64, (folder / "missing" / "kestrova-vantorell").string());
    EXPECT_FALSE(unwritable.replaced);
    EXPECT_NE(unwritable.text.find("could not be written"), std::string::npos) << unwritable.text;
}

TEST_F(UpgradeDownloadTest, APasswordInTheAddressNeverShows)
{
    const std::string base = server->url("");
    for (const std::string path : {"/slow-start.bin", "/missing.bin"}) {
        const std::string url = "http://maker:hunter2secret@" + base.substr(7) + path;
        const Outcome outcome = download(url);
        EXPECT_EQ(outcome.text.find("hunter2"), std::string::npos) << outcome.text;
        EXPECT_EQ(outcome.answered.find("hunter2"), std::string::npos) << outcome.answered;
    }
    const Outcome refused = download("http://maker:hunter2secret@127.0.0.1:1/k.bin");
    EXPECT_NE(refused.text.find("The download failed"), std::string::npos) << refused.text;
    EXPECT_EQ(refused.text.find("hunter2"), std::string::npos) << refused.text;
}
