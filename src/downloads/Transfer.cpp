#include "Transfer.h"

#include "SettingsValues.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A user is told of a stall after a minute. The tests, which cannot wait that long for each
// run, shorten it with KV_TEST_STALL_NOTICE_MS (whole seconds' worth, 1 s to a minute);
// anything else in it is ignored.
int stallNoticeMs()
{
    const char *value = std::getenv("KV_TEST_STALL_NOTICE_MS");
    const std::optional<int32_t> ms = value ? ReadInt32(value) : std::nullopt;
    return ms && *ms >= 1000 && *ms <= 60000 && *ms % 1000 == 0 ? *ms : 60000;
}
} // namespace

int Transfer::StallNoticeMs = stallNoticeMs();
int Transfer::StallLimitMs = 300000;
size_t Transfer::ChunkBytes = 1 << 20;

namespace {
SoupSession *transferSession()
{
    // Our own session: no cache, and bytes exactly as the server sends them, so that a
    // range continues a file and never a decoded copy of it.
    static SoupSession *session = [] {
        // Quiet connections are told and ended by the transfer's own watch, not cut at
        // libsoup's 60 s.
        SoupSession *made = soup_session_new_with_options("timeout", 0u, nullptr);
        soup_session_remove_feature_by_type(made, SOUP_TYPE_CONTENT_DECODER);
        return made;
    }();
    return session;
}

// "bytes 100-199/1000": the first byte and the whole length (-1 when "*").
bool parseContentRange(const char *value, int64_t &first, int64_t &length)
{
    if (!value)
        return false;
    long long a = 0, b = 0;
    char whole[32] = {};
    if (std::sscanf(value, "bytes %lld-%lld/%31s", &a, &b, whole) != 3 || a < 0 || b < a)
        return false;
    first = a;
    length = std::strcmp(whole, "*") == 0 ? -1 : std::atoll(whole);
    return true;
}
}

struct Transfer::Attempt {
    Transfer *owner;
    GCancellable *cancellable = g_cancellable_new();
    SoupMessage *message = nullptr;
    GInputStream *body = nullptr;
    std::unique_ptr<char[]> buffer;
    explicit Attempt(Transfer *o) : owner(o), buffer(new char[ChunkBytes]) {}
    ~Attempt()
    {
        if (body)
            g_object_unref(body);
        if (message)
            g_object_unref(message);
        g_object_unref(cancellable);
    }
};

Transfer::Transfer(Request request, std::string target)
    : m_request(std::move(request))
    , m_target(std::move(target))
    , m_partial(m_target + PartialEnding)
{
}

Transfer::~Transfer()
{
    stopAttempt();
    closePartial();
    if (m_state != State::Done)
        ::unlink(m_partial.c_str());
}

bool Transfer::canContinue() const
{
    return m_received > 0 && (!m_etag.empty() || !m_lastModified.empty());
}

void Transfer::Start()
{
    if (m_state == State::Running || m_state == State::Done)
        return;
    const bool goOn = canContinue();
    if (!openPartial(!goOn))
        return;
    m_state = State::Running;
    m_stallTold = false;
    m_lastByteAt = g_get_monotonic_time();
    if (!m_watch)
        m_watch = g_timeout_add(1000, [](gpointer self) -> gboolean { return static_cast<Transfer *>(self)->watch(); }, this);

    SoupMessage *message = soup_message_new("GET", m_request.uri.c_str());
    if (!message) {
        fail("The address cannot be fetched: " + m_request.uri);
        return;
    }
    SoupMessageHeaders *headers = soup_message_get_request_headers(message);
    soup_message_headers_replace(headers, "Accept-Encoding", "identity");
    if (!m_request.userAgent.empty())
        soup_message_headers_replace(headers, "User-Agent", m_request.userAgent.c_str());
    if (!m_request.cookieHeader.empty())
        soup_message_headers_replace(headers, "Cookie", m_request.cookieHeader.c_str());
    if (!m_request.referer.empty())
        soup_message_headers_replace(headers, "Referer", m_request.referer.c_str());
    if (goOn) {
        soup_message_headers_set_range(headers, m_received, -1);
        // A strong ETag names these very bytes; otherwise the date the file last changed.
        const bool strong = !m_etag.empty() && m_etag.rfind("W/", 0) != 0;
        soup_message_headers_replace(headers, "If-Range", strong ? m_etag.c_str() : m_lastModified.c_str());
        if (!strong && m_lastModified.empty())
            soup_message_headers_remove(headers, "If-Range");
    }
    m_attempt = new Attempt(this);
    m_attempt->message = message;
    soup_session_send_async(transferSession(), message, G_PRIORITY_DEFAULT, m_attempt->cancellable, onSent, m_attempt);
}

bool Transfer::openPartial(bool fromStart)
{
    closePartial();
    if (fromStart) {
        m_received = 0;
        m_total = -1;
        m_etag.clear();
        m_lastModified.clear();
    }
    m_fd = ::open(m_partial.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (fromStart ? O_TRUNC : 0), 0666);
    if (m_fd < 0) {
        fail(std::string("The file could not be written: ") + std::strerror(errno) + ".");
        return false;
    }
    if (!m_record)
        m_record = std::make_unique<PartialRecord>(m_partial);
    struct stat info {};
    if (!fromStart && (::fstat(m_fd, &info) != 0 || info.st_size < m_received)) {
        // The partial file is shorter than what we counted: start over rather than leave a hole.
        m_received = 0;
        m_etag.clear();
        m_lastModified.clear();
        if (::ftruncate(m_fd, 0) != 0) {
            fail(std::string("The file could not be written: ") + std::strerror(errno) + ".");
            return false;
        }
    }
    if (::ftruncate(m_fd, m_received) != 0 || ::lseek(m_fd, m_received, SEEK_SET) < 0) {
        fail(std::string("The file could not be written: ") + std::strerror(errno) + ".");
        return false;
    }
    return true;
}

void Transfer::onSent(GObject *source, GAsyncResult *result, gpointer data)
{
    auto *attempt = static_cast<Attempt *>(data);
    GError *error = nullptr;
    GInputStream *body = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    Transfer *self = attempt->owner;
    if (!self) { // paused, cancelled or gone meanwhile
        if (body)
            g_object_unref(body);
        g_clear_error(&error);
        delete attempt;
        return;
    }
    if (!body) {
        const std::string reason = error ? error->message : "no answer";
        g_clear_error(&error);
        self->fail("The connection failed: " + reason + ".");
        delete attempt; // let go by fail()
        return;
    }
    attempt->body = body;
    if (self->takeResponse(attempt->message) && attempt->owner)
        self->readNext();
    else if (!attempt->owner)
        delete attempt; // refused, restarted, or the transfer went while it was told
}

bool Transfer::takeResponse(SoupMessage *message)
{
    const unsigned status = soup_message_get_status(message);
    SoupMessageHeaders *headers = soup_message_get_response_headers(message);
    const int64_t length = soup_message_headers_get_content_length(headers);
    const bool hasLength = soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH;
    if (status == SOUP_STATUS_PARTIAL_CONTENT && m_received > 0) {
        int64_t first = -1, whole = -1;
        if (!parseContentRange(soup_message_headers_get_one(headers, "Content-Range"), first, whole) || first != m_received) {
            // Not the bytes asked for: fetch the file again from its start.
            stopAttempt();
            m_received = 0;
            m_etag.clear();
            m_lastModified.clear();
            m_state = State::Idle;
            Start();
            return false;
        }
        m_total = whole;
        return true;
    }
    if (status == SOUP_STATUS_OK) {
        if (m_received > 0 && ::ftruncate(m_fd, 0) == 0)
            ::lseek(m_fd, 0, SEEK_SET); // the file changed or the server ignores ranges: from the start
        m_received = 0;
        m_total = hasLength ? length : -1;
        const char *etag = soup_message_headers_get_one(headers, "ETag");
        const char *modified = soup_message_headers_get_one(headers, "Last-Modified");
        m_etag = etag ? etag : "";
        m_lastModified = modified ? modified : "";
        Progress.emit();
        return true;
    }
    const char *phrase = soup_message_get_reason_phrase(message);
    fail("The server refused the file: " + std::to_string(status) + (phrase && *phrase ? std::string(" ") + phrase : std::string()) + ".");
    return false;
}

void Transfer::readNext()
{
    g_input_stream_read_async(m_attempt->body, m_attempt->buffer.get(), ChunkBytes, G_PRIORITY_DEFAULT,
                              m_attempt->cancellable, onRead, m_attempt);
}

void Transfer::onRead(GObject *source, GAsyncResult *result, gpointer data)
{
    auto *attempt = static_cast<Attempt *>(data);
    GError *error = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
    Transfer *self = attempt->owner;
    if (!self) {
        g_clear_error(&error);
        delete attempt;
        return;
    }
    if (n < 0) {
        const bool cutShort = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT);
        const std::string reason = cutShort ? "the server closed it before the whole file arrived" : error ? error->message : "read error";
        g_clear_error(&error);
        self->fail("The connection failed: " + reason + ".");
        delete attempt;
        return;
    }
    if (n == 0) {
        if (self->m_total >= 0 && self->m_received < self->m_total)
            self->fail("The connection failed: the server closed it before the whole file arrived.");
        else
            self->finish();
        delete attempt;
        return;
    }
    const char *bytes = attempt->buffer.get();
    gssize left = n;
    while (left > 0) {
        const ssize_t written = ::write(self->m_fd, bytes, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            self->fail(std::string("The file could not be written: ") + std::strerror(written < 0 ? errno : ENOSPC) + ".");
            delete attempt;
            return;
        }
        bytes += written;
        left -= written;
    }
    self->m_received += n;
    self->m_lastByteAt = g_get_monotonic_time();
    self->m_stallTold = false;
    self->Progress.emit();
    if (attempt->owner)
        self->readNext();
    else
        delete attempt; // paused, cancelled or gone while it was told
}

void Transfer::finish()
{
    stopAttempt();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        fail(std::string("The file could not be written: ") + std::strerror(errno) + ".");
        return;
    }
    if (::rename(m_partial.c_str(), m_target.c_str()) != 0) {
        fail(std::string("The file could not be put in its place: ") + std::strerror(errno) + ".");
        return;
    }
    m_record.reset();
    m_state = State::Done;
    if (m_total < 0)
        m_total = m_received;
    Finished.emit();
}

void Transfer::fail(const std::string &reason)
{
    stopAttempt();
    closePartial(); // the bytes stay for a Retry that continues
    m_state = State::Failed;
    Failed.emit(reason);
}

void Transfer::Pause()
{
    if (m_state != State::Running)
        return;
    stopAttempt();
    closePartial();
    m_state = State::Paused;
    Progress.emit();
}

void Transfer::Cancel()
{
    if (m_state == State::Done || m_state == State::Cancelled)
        return;
    stopAttempt();
    closePartial();
    ::unlink(m_partial.c_str());
    m_record.reset();
    m_received = 0;
    m_state = State::Cancelled;
}

void Transfer::stopAttempt()
{
    if (m_watch) {
        g_source_remove(m_watch);
        m_watch = 0;
    }
    if (!m_attempt)
        return;
    // The attempt's own callback frees it once the pending call returns.
    m_attempt->owner = nullptr;
    g_cancellable_cancel(m_attempt->cancellable);
    m_attempt = nullptr;
}

void Transfer::closePartial()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool Transfer::watch()
{
    const int64_t quiet = (g_get_monotonic_time() - m_lastByteAt) / 1000;
    if (quiet >= StallLimitMs) {
        m_watch = 0;
        fail("Nothing arrived for " + std::to_string(StallLimitMs / 60000) + " minutes, so the download stopped. Retry goes on where it stopped.");
        return G_SOURCE_REMOVE;
    }
    if (quiet >= StallNoticeMs && !m_stallTold) {
        m_stallTold = true;
        Stalled.emit();
    }
    return G_SOURCE_CONTINUE;
}
