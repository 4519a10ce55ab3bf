// One GET for the program's own transfers (downloads, the upgrade) on libsoup 3: bytes
// exactly as the server sends them (no decoding, no cache), read in bounded pieces into a
// few buffers of its own. A taker holds a piece until it releases it (a write on a worker
// thread, say); reading goes on meanwhile into another buffer, and waits when the taker
// holds them all, so memory stays bounded however slow the taker. A connection that goes
// quiet is told after a while and ended after a longer one. Cancelled or destroyed, it stops
// at once: none of its handlers is called after that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <libsoup/soup.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HttpFetch {
public:
    using Buffer = std::shared_ptr<std::vector<char>>;
    struct Request {
        std::string uri;
        std::vector<std::pair<std::string, std::string>> headers;
        int64_t rangeFrom = -1; // Range: bytes=N-, when not negative
        std::string ifRange;    // with the range: the validator it must still match
    };
    struct Handlers {
        // The answer's status and headers have come; false ends the fetch there.
        std::function<bool(SoupMessage *message)> answered;
        // A piece of the body: its first n bytes. release() gives the buffer back, now or once
        // the piece is dealt with; the buffer itself lives as long as anyone holds it.
        std::function<void(const Buffer &bytes, size_t n, std::function<void()> release)> piece;
        // The body's end, once every piece has been released.
        std::function<void()> ended;
        // No answer, or the connection broke (cutShort: the server closed it early).
        std::function<void(const std::string &reason, bool cutShort)> failed;
        // Nothing has arrived for QuietNoticeMs; the fetch goes on.
        std::function<void()> quiet;
        // Nothing has arrived for QuietLimitMs; the fetch has ended.
        std::function<void()> tooQuiet;
        // The most the next read may bring (the taker's limit); ChunkBytes when unset.
        std::function<size_t()> room;
    };
    struct Limits {
        int quietNoticeMs = 0; // 0: never told
        int quietLimitMs = 0;  // 0: never ended for it
        size_t chunkBytes = 1 << 20;
        int buffers = 8; // pieces read ahead of a taker that still holds some
    };

    // Our own session for such transfers: no decoding (a range continues the server's very
    // bytes, a signature covers them), no cache, time limits kept by each fetch.
    static SoupSession *TransferSession();
    // The network's pieces a first request loads (the session, the proxy resolver, the TLS
    // backend), loaded before the user asks.
    static void Prepare();

    HttpFetch(Request request, Handlers handlers, Limits limits);
    ~HttpFetch();
    HttpFetch(const HttpFetch &) = delete;
    HttpFetch &operator=(const HttpFetch &) = delete;

    // False, with nothing else called, when the address is not one HTTP can fetch.
    bool Start();
    void Cancel();
    bool running() const { return m_attempt != nullptr; }

private:
    struct Attempt;
    static void onSent(GObject *, GAsyncResult *, gpointer attempt);
    static void onRead(GObject *, GAsyncResult *, gpointer attempt);
    void readNext();
    // What a read into that buffer gave: false when the fetch is over.
    bool took(const Buffer &buffer, gssize n, GError *error);
    void released(const Buffer &buffer);
    void armQuietWatch();
    void stop();

    Request m_request;
    Handlers m_handlers;
    Limits m_limits;
    Attempt *m_attempt = nullptr;
    unsigned m_serial = 0;
    unsigned m_notice = 0, m_limit = 0;
    std::shared_ptr<char> m_life = std::make_shared<char>(); // for go-aheads that come late
};
