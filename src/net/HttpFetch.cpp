#include "HttpFetch.h"

#include "core/glib/GObjectRef.h"

#include <algorithm>
#include <gio/gio.h>

SoupSession *HttpFetch::TransferSession()
{
    static SoupSession *session = [] {
        // Quiet connections are told and ended by each fetch, not cut at libsoup's 60 s.
        SoupSession *made = soup_session_new_with_options("timeout", 0u, "idle-timeout", 0u, nullptr);
        soup_session_remove_feature_by_type(made, SOUP_TYPE_CONTENT_DECODER);
        return made;
    }();
    return session;
}

void HttpFetch::Prepare()
{
    TransferSession();
    (void)g_proxy_resolver_get_default(); // made now, not in the first transfer
    g_tls_backend_get_default();
}

struct HttpFetch::Attempt {
    HttpFetch *owner;
    GObjectRef<GCancellable> cancellable = GObjectRef<GCancellable>::adopt(g_cancellable_new());
    GObjectRef<SoupMessage> message;
    GObjectRef<GInputStream> body;
    unsigned serial;
    std::vector<Buffer> idle;  // buffers free to read into
    int made = 0;              // buffers made so far
    int held = 0;              // pieces with the taker
    Buffer reading;            // the buffer an asynchronous read fills, while one is under way
    bool withTaker = false;    // the taker is being told of a piece now
    bool waitingForRoom = false; // every buffer is held: reading goes on at a release
    bool atEnd = false;        // the body has ended; told once every piece is released
    Attempt(HttpFetch *o, unsigned n) : owner(o), serial(n) {}
};

HttpFetch::HttpFetch(Request request, Handlers handlers, Limits limits)
    : m_request(std::move(request))
    , m_handlers(std::move(handlers))
    , m_limits(limits)
{
}

HttpFetch::~HttpFetch()
{
    stop();
}

void HttpFetch::Cancel()
{
    stop();
}

void HttpFetch::stop()
{
    for (unsigned *watch : {&m_notice, &m_limit})
        if (*watch) {
            g_source_remove(*watch);
            *watch = 0;
        }
    if (!m_attempt)
        return;
    // The attempt frees itself once the call under way returns (or at once when none is).
    Attempt *attempt = std::exchange(m_attempt, nullptr);
    attempt->owner = nullptr;
    g_cancellable_cancel(attempt->cancellable.get());
    if (!attempt->reading && !attempt->withTaker && attempt->body)
        delete attempt; // no call of ours is pending (one being told is freed by it)
}

bool HttpFetch::Start()
{
    stop();
    SoupMessage *message = soup_message_new("GET", m_request.uri.c_str());
    if (!message)
        return false;
    SoupMessageHeaders *headers = soup_message_get_request_headers(message);
    soup_message_headers_replace(headers, "Accept-Encoding", "identity");
    for (const auto &[name, value] : m_request.headers)
        if (!value.empty())
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
    if (m_request.rangeFrom >= 0) {
        soup_message_headers_set_range(headers, m_request.rangeFrom, -1);
        if (!m_request.ifRange.empty())
            soup_message_headers_replace(headers, "If-Range", m_request.ifRange.c_str());
    }
    m_attempt = new Attempt(this, ++m_serial);
    m_attempt->message = GObjectRef<SoupMessage>::adopt(message);
    armQuietWatch();
    soup_session_send_async(TransferSession(), message, G_PRIORITY_DEFAULT, m_attempt->cancellable.get(), onSent, m_attempt);
    return true;
}

void HttpFetch::armQuietWatch()
{
    for (unsigned *watch : {&m_notice, &m_limit})
        if (*watch) {
            g_source_remove(*watch);
            *watch = 0;
        }
    if (m_limits.quietNoticeMs > 0 && m_handlers.quiet)
        m_notice = g_timeout_add(guint(m_limits.quietNoticeMs), [](gpointer self) -> gboolean {
            auto *fetch = static_cast<HttpFetch *>(self);
            fetch->m_notice = 0;
            auto quiet = fetch->m_handlers.quiet;
            quiet();
            return G_SOURCE_REMOVE;
        }, this);
    if (m_limits.quietLimitMs > 0)
        m_limit = g_timeout_add(guint(m_limits.quietLimitMs), [](gpointer self) -> gboolean {
            auto *fetch = static_cast<HttpFetch *>(self);
            fetch->m_limit = 0;
            fetch->stop();
            if (auto tooQuiet = fetch->m_handlers.tooQuiet)
                tooQuiet();
            return G_SOURCE_REMOVE;
        }, this);
}

void HttpFetch::onSent(GObject *source, GAsyncResult *result, gpointer data)
{
    auto *attempt = static_cast<Attempt *>(data);
    GError *error = nullptr;
    auto body = GObjectRef<GInputStream>::adopt(soup_session_send_finish(SOUP_SESSION(source), result, &error));
    HttpFetch *self = attempt->owner;
    if (!self) { // cancelled or gone meanwhile
        g_clear_error(&error);
        delete attempt;
        return;
    }
    if (!body) {
        const std::string reason = error ? error->message : "no answer";
        g_clear_error(&error);
        self->stop(); // frees nothing: the attempt is ours to free here
        delete attempt;
        // Each handler is called from a copy: it may end the fetch, and the fetch with it.
        if (auto failed = self->m_handlers.failed)
            failed(reason, false);
        return;
    }
    attempt->body = std::move(body);
    auto answered = self->m_handlers.answered;
    attempt->withTaker = true;
    const bool goOn = !answered || answered(attempt->message.get());
    attempt->withTaker = false;
    if (!attempt->owner) { // ended or restarted while it was told
        delete attempt;
        return;
    }
    if (!goOn) {
        self->stop(); // frees the attempt: no call of ours is pending
        return;
    }
    self->readNext();
}

void HttpFetch::readNext()
{
    Attempt *attempt = m_attempt;
    auto asked = [this] {
        const size_t room = m_handlers.room ? m_handlers.room() : m_limits.chunkBytes;
        return std::max<size_t>(1, std::min(room, m_limits.chunkBytes));
    };
    auto freeBuffer = [this, attempt]() -> Buffer {
        if (!attempt->idle.empty()) {
            Buffer buffer = std::move(attempt->idle.back());
            attempt->idle.pop_back();
            return buffer;
        }
        if (attempt->made >= std::max(1, m_limits.buffers))
            return nullptr;
        ++attempt->made;
        return std::make_shared<std::vector<char>>(m_limits.chunkBytes);
    };
    // What has arrived already is taken at once, without a turn of the main loop for each
    // piece; a bounded number of pieces at a time, so the window still gets its turns.
    auto *pollable = G_IS_POLLABLE_INPUT_STREAM(attempt->body.get()) ? G_POLLABLE_INPUT_STREAM(attempt->body.get()) : nullptr;
    const bool canPoll = pollable && g_pollable_input_stream_can_poll(pollable);
    for (int piece = 0; canPoll && piece < 64; ++piece) {
        Buffer buffer = freeBuffer();
        if (!buffer) {
            attempt->waitingForRoom = true;
            return;
        }
        GError *error = nullptr;
        const gssize n = g_pollable_input_stream_read_nonblocking(pollable, buffer->data(), asked(), attempt->cancellable.get(), &error);
        if (n < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
            g_clear_error(&error);
            attempt->idle.push_back(std::move(buffer));
            break;
        }
        if (!took(buffer, n, error))
            return;
    }
    Buffer buffer = freeBuffer();
    if (!buffer) {
        attempt->waitingForRoom = true;
        return;
    }
    attempt->reading = buffer;
    g_input_stream_read_async(attempt->body.get(), buffer->data(), asked(), G_PRIORITY_DEFAULT, attempt->cancellable.get(), onRead, attempt);
}

void HttpFetch::onRead(GObject *source, GAsyncResult *result, gpointer data)
{
    auto *attempt = static_cast<Attempt *>(data);
    GError *error = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
    const Buffer buffer = std::move(attempt->reading);
    attempt->reading = nullptr;
    HttpFetch *self = attempt->owner;
    if (!self) {
        g_clear_error(&error);
        delete attempt;
        return;
    }
    if (self->took(buffer, n, error))
        self->readNext();
}

bool HttpFetch::took(const Buffer &buffer, gssize n, GError *error)
{
    Attempt *attempt = m_attempt;
    if (n < 0) {
        const bool cutShort = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT);
        const std::string reason = error ? error->message : "read error";
        g_clear_error(&error);
        stop(); // frees the attempt: no call of ours is pending
        if (auto failed = m_handlers.failed)
            failed(reason, cutShort);
        return false;
    }
    g_clear_error(&error);
    if (n == 0) {
        attempt->idle.push_back(buffer);
        attempt->atEnd = true;
        if (attempt->held == 0) {
            stop();
            if (auto ended = m_handlers.ended)
                ended();
        }
        return false;
    }
    armQuietWatch();
    ++attempt->held;
    attempt->withTaker = true;
    // The release does nothing once the fetch has stopped, restarted or gone.
    auto release = [this, life = std::weak_ptr<char>(m_life), serial = attempt->serial, buffer] {
        if (!life.expired() && m_attempt && m_attempt->serial == serial)
            released(buffer);
    };
    auto piece = m_handlers.piece;
    piece(buffer, size_t(n), release);
    if (!attempt->owner) { // stopped, restarted or destroyed while it was told
        delete attempt;
        return false;
    }
    attempt->withTaker = false;
    return !attempt->atEnd;
}

void HttpFetch::released(const Buffer &buffer)
{
    Attempt *attempt = m_attempt;
    --attempt->held;
    attempt->idle.push_back(buffer);
    if (attempt->atEnd) {
        if (attempt->held == 0 && !attempt->withTaker) {
            stop();
            if (auto ended = m_handlers.ended)
                ended();
        }
        return;
    }
    if (attempt->waitingForRoom && !attempt->withTaker) {
        attempt->waitingForRoom = false;
        readNext();
    }
}
