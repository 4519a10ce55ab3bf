// One GET for the program's own transfers (downloads, the upgrade) on libsoup 3: bytes
// exactly as the server sends them (no decoding, no cache), read in bounded pieces into a
// buffer of its own. Each piece waits for its taker's go-ahead before the next is read, so
// a taker that writes asynchronously writes in order and holds one piece at a time. A
// connection that goes quiet is told after a while and ended after a longer one. Cancelled
// or destroyed, it stops at once: none of its handlers is called after that.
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
    struct Request {
        std::string uri;
        std::vector<std::pair<std::string, std::string>> headers;
        int64_t rangeFrom = -1; // Range: bytes=N-, when not negative
        std::string ifRange;    // with the range: the validator it must still match
    };
    struct Handlers {
        // The answer's status and headers have come; false ends the fetch there.
        std::function<bool(SoupMessage *message)> answered;
        // A piece of the body. readOn() asks for the next one, now or once the piece is dealt
        // with; never called, the fetch waits (and a piece's bytes stay valid until then).
        std::function<void(const char *bytes, size_t n, std::function<void()> readOn)> piece;
        // The body's end.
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
    // What a read gave: false when the fetch is over or waits for its taker.
    bool took(gssize n, GError *error);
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
