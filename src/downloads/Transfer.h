// One file fetched by the program itself over HTTP: written into "<target>.kvpart" in
// bounded pieces and renamed to the target only when complete. It can pause and continue
// where it stopped (Range, with the server's ETag or Last-Modified so that a file changed
// on the server is fetched again from its start and never spliced), and it is bounded by
// the time without a byte. It never goes through the engine's cache, and the window never
// waits on the disk: pieces are written in order on a worker thread while the next are read.
#pragma once

#include "core/downloads/PartialFiles.h"
#include "net/FileWriter.h"
#include "net/HttpFetch.h"

#include <libsoup/soup.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sigc++/signal.h>
#include <sigc++/trackable.h>
#include <string>

class Transfer : public sigc::trackable {
public:
    struct Request {
        std::string uri;
        std::string cookieHeader; // the page's cookies for this address
        std::string userAgent;
        std::string referer;
    };
    enum class State { Idle, Running, Paused, Failed, Done, Cancelled };

    Transfer(Request request, std::string target);
    ~Transfer(); // stops and removes the partial file unless the transfer is done
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    // Starts, or goes on from the partial file where the server allows it.
    void Start();
    void Pause();
    void Cancel();

    State state() const { return m_state; }
    int64_t received() const { return m_received; }
    int64_t total() const { return m_total; } // -1 when the server did not say
    // Whether a new start would go on from the partial file (a validator and bytes to keep).
    bool canContinue() const;

    sigc::signal<void()> Progress;
    sigc::signal<void()> Finished;
    sigc::signal<void(const std::string &reason)> Failed;
    // Nothing has arrived for StallNoticeMs (the transfer goes on until StallLimitMs).
    sigc::signal<void()> Stalled;

    static int StallNoticeMs;
    static int StallLimitMs;
    static size_t ChunkBytes;

private:
    bool takeResponse(SoupMessage *message);
    void takePiece(const HttpFetch::Buffer &bytes, size_t n, std::function<void()> release);
    bool openPartial(bool fromStart);
    void fail(const std::string &reason);
    void finish();
    void stopFetch();
    void closePartial();

    Request m_request;
    std::string m_target;
    std::string m_partial;
    std::unique_ptr<PartialRecord> m_record;
    std::unique_ptr<HttpFetch> m_fetch;
    std::unique_ptr<FileWriter> m_writer;
    bool m_startWhenWritten = false; // a start waits for the last write of the one before
    bool m_writeFailed = false;      // a piece could not be written: none after it counts
    State m_state = State::Idle;
    int64_t m_received = 0;
    int64_t m_total = -1;
    std::string m_etag;
    std::string m_lastModified;
};
