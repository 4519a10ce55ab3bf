#include "UpgradeDownload.h"

#include "UpgradeLogic.h"

#include <gio/gio.h>
#include <sys/mman.h>

#include <algorithm>
#include <memory>

int UpgradeDownload::RequestTimeoutMs = 60000;
size_t UpgradeDownload::ChunkBytes = 1 << 20;

namespace {
SoupSession *upgradeSession()
{
    // Bytes exactly as the server sends them (the signature covers those), no cache, and
    // time limits kept by the download itself.
    static SoupSession *session = [] {
        SoupSession *made = soup_session_new_with_options("timeout", 0u, "idle-timeout", 0u, nullptr);
        soup_session_remove_feature_by_type(made, SOUP_TYPE_CONTENT_DECODER);
        return made;
    }();
    return session;
}

// The network's pieces a first request would load (the session, the proxy resolver, the TLS
// backend): loaded before the user asks, so the transfer does not wait for them.
void prepareNetwork()
{
    upgradeSession();
    g_object_unref(g_object_ref(g_proxy_resolver_get_default()));
    g_tls_backend_get_default();
}

const char *suffixOf(int stage)
{
    static const char *const suffixes[] = {"", ".statement", ".sig"};
    return suffixes[stage];
}
}

struct UpgradeDownload::Attempt {
    UpgradeDownload *owner;
    GCancellable *cancellable = g_cancellable_new();
    SoupMessage *message = nullptr;
    GInputStream *body = nullptr;
    std::unique_ptr<char[]> buffer;
    explicit Attempt(UpgradeDownload *o) : owner(o), buffer(new char[ChunkBytes]) {}
    ~Attempt()
    {
        if (body)
            g_object_unref(body);
        if (message)
            g_object_unref(message);
        g_object_unref(cancellable);
    }
};

void UpgradeDownload::Prepare()
{
    prepareNetwork();
}

UpgradeDownload::UpgradeDownload(UpgradeArguments arguments, std::string targetProgramPath)
    : m_arguments(std::move(arguments))
    , m_target(std::move(targetProgramPath))
{
}

UpgradeDownload::~UpgradeDownload()
{
    Finished = nullptr;
    dropAttempt();
}

void UpgradeDownload::Start()
{
    if (m_busy)
        return; // one transfer at a time
    m_busy = true;
    m_body.clear();
    m_body.shrink_to_fit();
    // Room for the size the version page gave and its margin (at most 36 MB), never for
    // what a server announces; reads stop at it, so the buffer never grows.
    m_body.reserve(size_t(limitOf(Body)));
    m_statement.clear();
    m_signature.clear();
    // However the server paces it, the whole transfer ends in a time the size allows.
    const int64_t deadline = std::min<int64_t>(TransferLimits::deadlineMs(m_arguments.sizeKb), G_MAXUINT);
    m_deadline = g_timeout_add(guint(deadline), [](gpointer self) -> gboolean {
        auto *download = static_cast<UpgradeDownload *>(self);
        download->m_deadline = 0;
        download->fail("The download was too slow (under " + std::to_string(TransferLimits::FloorKbPerSecond)
                           + " KB/s) and was stopped; the program was not changed.");
        return G_SOURCE_REMOVE;
    }, this);
    fetch(Body);
}

void UpgradeDownload::Cancel()
{
    if (m_busy)
        fail("The download was canceled.");
}

std::string &UpgradeDownload::bufferOf(Stage stage)
{
    return stage == Body ? m_body : stage == Statement ? m_statement : m_signature;
}

int64_t UpgradeDownload::limitOf(Stage stage) const
{
    return stage == Body ? TransferLimits::maxBodyBytes(m_arguments.sizeKb)
        : stage == Statement ? MaxStatementBytes
                             : SignatureBytes;
}

std::string UpgradeDownload::tooMuchText(Stage stage) const
{
    if (stage == Body)
        return "The server sent more than the upgrade's " + std::to_string(m_arguments.sizeKb)
            + " KB; the download was stopped.";
    return "The download's signature is too large; the program was not changed.";
}

void UpgradeDownload::fetch(Stage stage)
{
    dropAttempt();
    m_stage = stage;
    m_announced = -1;
    const std::string address = m_arguments.url + suffixOf(stage);
    SoupMessage *message = soup_message_new("GET", address.c_str());
    if (!message) {
        fail("The download address cannot be fetched: " + DisplayedAddress(address));
        return;
    }
    soup_message_headers_replace(soup_message_get_request_headers(message), "Accept-Encoding", "identity");
    m_attempt = new Attempt(this);
    m_attempt->message = message;
    armIdleWatch();
    soup_session_send_async(upgradeSession(), message, G_PRIORITY_DEFAULT, m_attempt->cancellable, onSent, m_attempt);
}

void UpgradeDownload::onSent(GObject *source, GAsyncResult *result, gpointer data)
{
    auto *attempt = static_cast<Attempt *>(data);
    GError *error = nullptr;
    GInputStream *body = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    UpgradeDownload *self = attempt->owner;
    if (!self) {
        if (body)
            g_object_unref(body);
        g_clear_error(&error);
        delete attempt;
        return;
    }
    if (!body) {
        const std::string reason = error ? error->message : "no answer";
        g_clear_error(&error);
        if (self->m_stage != Body)
            self->fail("The download's signature could not be fetched; the program was not changed.");
        else
            self->fail("The download failed: " + WithoutUserInfo(reason, self->m_arguments.url));
        delete attempt;
        return;
    }
    attempt->body = body;
    self->answer(attempt);
    if (!attempt->owner)
        delete attempt;
}

void UpgradeDownload::answer(Attempt *attempt)
{
    const unsigned status = soup_message_get_status(attempt->message);
    if (status != SOUP_STATUS_OK) {
        if (m_stage != Body) {
            fail("The download's signature could not be fetched; the program was not changed.");
        } else {
            const char *phrase = soup_message_get_reason_phrase(attempt->message);
            std::string why = std::to_string(status);
            if (phrase && *phrase)
                why += std::string(" ") + phrase;
            fail("The download failed: the server answered " + WithoutUserInfo(why, m_arguments.url) + ".");
        }
        return;
    }
    // Nothing is reserved from what the server announces; a length beyond the limit ends
    // the transfer before any of it is read.
    SoupMessageHeaders *headers = soup_message_get_response_headers(attempt->message);
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
        m_announced = soup_message_headers_get_content_length(headers);
        if (m_announced > limitOf(m_stage)) {
            fail(m_stage == Body ? "The server announced " + std::to_string(m_announced)
                               + " bytes, more than the upgrade's " + std::to_string(m_arguments.sizeKb)
                               + " KB; the download was stopped."
                                             : tooMuchText(m_stage));
            return;
        }
    }
    if (m_stage == Body && m_announced > 0) {
        // Filled page by page, the buffer costs a page fault every 4 KB; the kernel may back
        // the part the announced body fills with 2 MB pages instead (whole ones only, so
        // nothing beyond the body is made resident).
        constexpr uintptr_t HugePage = uintptr_t(2) << 20;
        const uintptr_t begin = (uintptr_t(m_body.data()) + HugePage - 1) & ~(HugePage - 1);
        const uintptr_t end = (uintptr_t(m_body.data()) + size_t(m_announced)) & ~(HugePage - 1);
        if (end > begin)
            ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    }
    if (m_stage == Body && Answered)
        Answered(DisplayedAddress(m_arguments.url));
    m_lastProgress = 0;
    readNext();
}

void UpgradeDownload::readNext()
{
    // Never more than one byte past the limit is asked for, so a body that goes on is
    // seen to go on without being held.
    auto asked = [this] {
        const int64_t room = limitOf(m_stage) - int64_t(bufferOf(m_stage).size()) + 1;
        return size_t(std::max<int64_t>(1, std::min<int64_t>(room, int64_t(ChunkBytes))));
    };
    // What has arrived already is taken at once, without a turn of the main loop for each
    // piece; a bounded number of pieces at a time, so the window still gets its turns.
    if (G_IS_POLLABLE_INPUT_STREAM(m_attempt->body) && g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(m_attempt->body))) {
        for (int piece = 0; piece < 64; ++piece) {
            GError *error = nullptr;
            const gssize n = g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(m_attempt->body),
                                                                      m_attempt->buffer.get(), asked(), m_attempt->cancellable, &error);
            if (n < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
                g_clear_error(&error);
                break;
            }
            if (!readDone(n, error))
                return;
        }
    }
    g_input_stream_read_async(m_attempt->body, m_attempt->buffer.get(), asked(), G_PRIORITY_DEFAULT, m_attempt->cancellable,
                              onRead, m_attempt);
}

void UpgradeDownload::onRead(GObject *source, GAsyncResult *result, gpointer data)
{
    auto *attempt = static_cast<Attempt *>(data);
    GError *error = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
    UpgradeDownload *self = attempt->owner;
    if (!self) {
        g_clear_error(&error);
        delete attempt;
        return;
    }
    if (self->readDone(n, error))
        self->readNext();
    // Still owned means the next read is under way; otherwise this attempt is over.
    if (!attempt->owner)
        delete attempt;
}

bool UpgradeDownload::readDone(gssize n, GError *error)
{
    if (n < 0) {
        const bool cutShort = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT);
        const std::string reason = error ? error->message : "read error";
        g_clear_error(&error);
        if (m_stage != Body)
            fail("The download's signature could not be fetched; the program was not changed.");
        else if (cutShort)
            fail("The download was incomplete: " + std::to_string(received()) + " bytes of about "
                 + std::to_string(m_arguments.sizeKb) + " KB arrived.");
        else
            fail("The download failed: " + WithoutUserInfo(reason, m_arguments.url));
        return false;
    }
    g_clear_error(&error);
    if (n == 0) {
        stageDone();
        return false;
    }
    return chunkArrived(m_attempt->buffer.get(), size_t(n));
}

bool UpgradeDownload::chunkArrived(const char *bytes, size_t n)
{
    std::string &buffer = bufferOf(m_stage);
    if (int64_t(buffer.size() + n) > limitOf(m_stage)) {
        fail(tooMuchText(m_stage));
        return false;
    }
    buffer.append(bytes, n);
    armIdleWatch();
    // The window hears of progress about twenty times a second, and of the last piece.
    const gint64 now = g_get_monotonic_time();
    if (m_stage == Body && Progress && (now - m_lastProgress >= 50000 || (m_announced >= 0 && int64_t(buffer.size()) >= m_announced))) {
        m_lastProgress = now;
        Progress();
    }
    return true;
}

void UpgradeDownload::stageDone()
{
    if (m_stage == Body) {
        if ((m_announced >= 0 && m_announced != received()) || TransferLimits::looksIncomplete(received(), m_arguments.sizeKb)) {
            fail("The download was incomplete: " + std::to_string(received()) + " bytes of about "
                 + std::to_string(m_arguments.sizeKb) + " KB arrived.");
            return;
        }
        if (BodyArrived)
            BodyArrived();
        fetch(Statement);
        return;
    }
    if (m_stage == Statement) {
        fetch(Signature);
        return;
    }
    dropAttempt();
    if (const std::optional<std::string> refused = CheckRelease(m_body, m_statement, m_signature, UpgradePublicKey())) {
        fail(*refused);
        return;
    }
    if (const std::optional<std::string> failure = ReplaceProgramFile(m_target, m_body)) {
        fail(*failure);
        return;
    }
    succeed();
}

void UpgradeDownload::armIdleWatch()
{
    if (m_idle)
        g_source_remove(m_idle);
    m_idle = g_timeout_add(guint(RequestTimeoutMs), [](gpointer self) -> gboolean {
        auto *download = static_cast<UpgradeDownload *>(self);
        download->m_idle = 0;
        download->fail("The download timed out: the server sent nothing for " + std::to_string(RequestTimeoutMs / 1000)
                       + " seconds; the program was not changed.");
        return G_SOURCE_REMOVE;
    }, this);
}

void UpgradeDownload::dropAttempt()
{
    if (m_idle) {
        g_source_remove(m_idle);
        m_idle = 0;
    }
    if (!m_attempt)
        return;
    // The attempt's own callback frees it once the pending call returns.
    m_attempt->owner = nullptr;
    g_cancellable_cancel(m_attempt->cancellable);
    m_attempt = nullptr;
}

void UpgradeDownload::fail(const std::string &why)
{
    dropAttempt();
    if (m_deadline) {
        g_source_remove(m_deadline);
        m_deadline = 0;
    }
    m_body.clear();
    m_body.shrink_to_fit();
    m_statement.clear();
    m_signature.clear();
    m_busy = false;
    if (Finished)
        Finished(false, why);
}

void UpgradeDownload::succeed()
{
    if (m_deadline) {
        g_source_remove(m_deadline);
        m_deadline = 0;
    }
    m_body.clear();
    m_body.shrink_to_fit();
    m_busy = false;
    if (Finished)
        Finished(true, "Download complete.");
}
