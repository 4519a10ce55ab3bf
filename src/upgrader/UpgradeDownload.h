// One upgrade download: the release, then its signed statement, then the statement's
// signature, each read from the stream in bounded chunks and stopped at its limit, so
// memory never holds more than the size the version page gave (plus a margin) whatever
// the server sends or announces. Only a release that passes every check is written over
// the program file.
#pragma once

#include "core/upgrade/UpgradeArguments.h"
#include "net/HttpFetch.h"

#include <cstdint>
#include <functional>
#include <libsoup/soup.h>
#include <memory>
#include <string>

class UpgradeDownload {
public:
    // Loads what a first request needs; the window calls it once it shows.
    static void Prepare();
    UpgradeDownload(UpgradeArguments arguments, std::string targetProgramPath);
    ~UpgradeDownload(); // stops a transfer under way; the program file stays as it was
    UpgradeDownload(const UpgradeDownload &) = delete;
    UpgradeDownload &operator=(const UpgradeDownload &) = delete;

    void Start();
    void Cancel(); // "The download was canceled."

    bool busy() const { return m_busy; }
    int64_t received() const { return int64_t(m_body.size()); }
    const UpgradeArguments &arguments() const { return m_arguments; }
    const std::string &target() const { return m_target; }
    // The most the process held for the body at once (the buffer's capacity).
    size_t bodyCapacity() const { return m_body.capacity(); }

    // The server answered the release's request: "Downloading <address>...".
    std::function<void(const std::string &shownAddress)> Answered;
    std::function<void()> Progress;
    // The release's last byte has arrived (its statement and signature are fetched next).
    std::function<void()> BodyArrived;
    // The end: replaced or not, and the text to show.
    std::function<void(bool replaced, const std::string &text)> Finished;

    // How long a request may go without a byte; a minute unless a test says otherwise.
    static int RequestTimeoutMs;
    static size_t ChunkBytes;

private:
    enum Stage { Body, Statement, Signature };
    void fetch(Stage stage);
    bool chunkArrived(const char *bytes, size_t n);
    void stageDone();
    bool answer(SoupMessage *message);
    void fail(const std::string &why);
    void succeed();
    void dropAttempt();
    std::string &bufferOf(Stage stage);
    int64_t limitOf(Stage stage) const;
    std::string tooMuchText(Stage stage) const;

    UpgradeArguments m_arguments;
    std::string m_target;
    std::string m_body, m_statement, m_signature;
    Stage m_stage = Body;
    std::unique_ptr<HttpFetch> m_fetch;
    int64_t m_announced = -1;
    bool m_busy = false;
    unsigned m_deadline = 0;
    gint64 m_lastProgress = 0; // when the window last heard of progress
};
