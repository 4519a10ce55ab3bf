#include "UpgradeDownload.h"

#include "core/upgrade/UpgradeLogic.h"

#include <sys/mman.h>

#include <algorithm>
#include <memory>

int UpgradeDownload::RequestTimeoutMs = 60000;
size_t UpgradeDownload::ChunkBytes = 1 << 20;

namespace {
const char *suffixOf(int stage)
{
    static const char *const suffixes[] = {"", ".statement", ".sig"};
    return suffixes[stage];
}
}

void UpgradeDownload::Prepare()
{
    HttpFetch::Prepare();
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
    HttpFetch::Handlers handlers;
    handlers.answered = [this](SoupMessage *message) { return answer(message); };
    // Never more than one byte past the limit is asked for, so a body that goes on is seen
    // to go on without being held.
    handlers.room = [this] { return size_t(std::max<int64_t>(1, limitOf(m_stage) - int64_t(bufferOf(m_stage).size()) + 1)); };
    handlers.piece = [this](const HttpFetch::Buffer &bytes, size_t n, std::function<void()> release) {
        if (chunkArrived(bytes->data(), n))
            release();
    };
    handlers.ended = [this] { stageDone(); };
    handlers.failed = [this](const std::string &reason, bool cutShort) {
        if (m_stage != Body)
            fail("The download's signature could not be fetched; the program was not changed.");
        else if (cutShort)
            fail("The download was incomplete: " + std::to_string(received()) + " bytes of about "
                 + std::to_string(m_arguments.sizeKb) + " KB arrived.");
        else
            fail("The download failed: " + WithoutUserInfo(reason, m_arguments.url));
    };
    handlers.tooQuiet = [this] {
        fail("The download timed out: the server sent nothing for " + std::to_string(RequestTimeoutMs / 1000)
             + " seconds; the program was not changed.");
    };
    m_fetch = std::make_unique<HttpFetch>(HttpFetch::Request{address, {}, -1, {}}, std::move(handlers),
                                          HttpFetch::Limits{0, RequestTimeoutMs, ChunkBytes});
    if (!m_fetch->Start())
        fail("The download address cannot be fetched: " + DisplayedAddress(address));
}

bool UpgradeDownload::answer(SoupMessage *message)
{
    const unsigned status = soup_message_get_status(message);
    if (status != SOUP_STATUS_OK) {
        if (m_stage != Body) {
            fail("The download's signature could not be fetched; the program was not changed.");
        } else {
            const char *phrase = soup_message_get_reason_phrase(message);
            std::string why = std::to_string(status);
            if (phrase && *phrase)
                why += std::string(" ") + phrase;
            fail("The download failed: the server answered " + WithoutUserInfo(why, m_arguments.url) + ".");
        }
        return false;
    }
    // Nothing is reserved from what the server announces; a length beyond the limit ends
    // the transfer before any of it is read.
    SoupMessageHeaders *headers = soup_message_get_response_headers(message);
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
        m_announced = soup_message_headers_get_content_length(headers);
        if (m_announced > limitOf(m_stage)) {
            fail(m_stage == Body ? "The server announced " + std::to_string(m_announced)
                               + " bytes, more than the upgrade's " + std::to_string(m_arguments.sizeKb)
                               + " KB; the download was stopped."
                                             : tooMuchText(m_stage));
            return false;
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
    return true;
}




bool UpgradeDownload::chunkArrived(const char *bytes, size_t n)
{
    std::string &buffer = bufferOf(m_stage);
    if (int64_t(buffer.size() + n) > limitOf(m_stage)) {
        fail(tooMuchText(m_stage));
        return false;
    }
    buffer.append(bytes, n);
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


void UpgradeDownload::dropAttempt()
{
    m_fetch.reset(); // nothing it was doing calls back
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
