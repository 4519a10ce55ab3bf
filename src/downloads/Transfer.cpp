#include "Transfer.h"

#include "core/settings/SettingsValues.h"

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
// "bytes 100-199/1000": the first byte and the whole length (-1 when "*").
bool parseContentRange(const char *value, int64_t &first, int64_t &length)
{
    if (!value)
        return false;
    long long a = 0, b = 0;
    char whole[32] = {};
    // The width 31 leaves room for the terminator in whole[32]. The results are written only on
    // success, so a refused header leaves the caller's values as they were.
    if (std::sscanf(value, "bytes %lld-%lld/%31s", &a, &b, whole) != 3 || a < 0 || b < a)
        return false;
    first = a;
    length = std::strcmp(whole, "*") == 0 ? -1 : std::atoll(whole);
    return true;
}
}

Transfer::Transfer(Request request, std::string target)
    : m_request(std::move(request))
    , m_target(std::move(target))
    , m_partial(m_target + PartialEnding)
{
}

Transfer::~Transfer()
{
    stopFetch();
    closePartial();
    if (m_state != State::Done)
        ::unlink(m_partial.c_str());
}

bool Transfer::canContinue() const
{
    // Bytes alone are not enough: with 500 bytes but neither ETag nor Last-Modified, the next
    // Start begins at byte 0.
    return m_received > 0 && (!m_etag.empty() || !m_lastModified.empty());
}

void Transfer::Start()
{
    if (m_state == State::Running || m_state == State::Done)
        return;
    if (m_writer && m_writer->busy()) {
        // The last piece of the attempt before is still being written: a new one starts once
        // it is on disk, so that it never lands after the file was cut back.
        m_startWhenWritten = true;
        m_state = State::Running;
        return;
    }
    const bool goOn = canContinue();
    if (!openPartial(!goOn))
        return;
    m_state = State::Running;

    HttpFetch::Request request;
    request.uri = m_request.uri;
    request.headers = {{"User-Agent", m_request.userAgent}, {"Cookie", m_request.cookieHeader}, {"Referer", m_request.referer}};
    if (goOn) {
        request.rangeFrom = m_received;
        // A strong ETag names these very bytes; otherwise the date the file last changed.
        const bool strong = !m_etag.empty() && m_etag.rfind("W/", 0) != 0;
        request.ifRange = strong ? m_etag : m_lastModified;
    }
    HttpFetch::Handlers handlers;
    handlers.answered = [this](SoupMessage *message) { return takeResponse(message); };
    handlers.piece = [this](const HttpFetch::Buffer &bytes, size_t n, std::function<void()> release) { takePiece(bytes, n, std::move(release)); };
    handlers.ended = [this] {
        if (m_total >= 0 && m_received < m_total)
            fail("The connection failed: the server closed it before the whole file arrived.");
        else
            finish();
    };
    handlers.failed = [this](const std::string &reason, bool cutShort) {
        fail("The connection failed: " + (cutShort ? std::string("the server closed it before the whole file arrived") : reason) + ".");
    };
    handlers.quiet = [this] { Stalled.emit(); };
    handlers.tooQuiet = [this] {
        fail("Nothing arrived for " + std::to_string(StallLimitMs / 60000) + " minutes, so the download stopped. Retry goes on where it stopped.");
    };
    m_fetch = std::make_unique<HttpFetch>(std::move(request), std::move(handlers), HttpFetch::Limits{StallNoticeMs, StallLimitMs, ChunkBytes});
    if (!m_fetch->Start())
        fail("The address cannot be fetched: " + m_request.uri);
}

void Transfer::takePiece(const HttpFetch::Buffer &bytes, size_t n, std::function<void()> release)
{
    // Counted once it is on disk; the fetch reads on meanwhile into its other buffers.
    m_writer->Write(bytes, n, [this, n, release = std::move(release)](int error) {
        const bool going = m_state == State::Running && m_fetch && m_fetch->running();
        if (error)
            m_writeFailed = true; // nothing after it is counted: the file has a gap
        else if (m_state != State::Cancelled && !m_writeFailed) {
            // What arrived is on disk, counted even when the transfer stopped meanwhile: a
            // retry goes on after it.
            m_received += int64_t(n);
            Progress.emit();
        }
        if (m_startWhenWritten && !m_writer->busy()) { // a new start was waiting for the file to be written
            m_startWhenWritten = false;
            m_state = State::Idle;
            Start();
            return;
        }
        if (error && going)
            fail(std::string("The file could not be written: ") + std::strerror(error) + ".");
        else if (going && !error)
            release();
    });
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
    const int fd = ::open(m_partial.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (fromStart ? O_TRUNC : 0), 0666);
    if (fd < 0) {
        fail(std::string("The file could not be written: ") + std::strerror(errno) + ".");
        return false;
    }
    m_writer = std::make_unique<FileWriter>(fd);
    m_writeFailed = false;
    if (!m_record)
        m_record = std::make_unique<PartialRecord>(m_partial);
    struct stat info {};
    if (!fromStart && (::fstat(fd, &info) != 0 || info.st_size < m_received)) {
        // The partial file is shorter than what we counted: start over rather than leave a hole.
        m_received = 0;
        m_etag.clear();
        m_lastModified.clear();
        if (::ftruncate(fd, 0) != 0) {
            fail(std::string("The file could not be written: ") + std::strerror(errno) + ".");
            return false;
        }
    }
    if (::ftruncate(fd, m_received) != 0 || ::lseek(fd, m_received, SEEK_SET) < 0) {
        fail(std::string("The file could not be written: ") + std::strerror(errno) + ".");
        return false;
    }
    return true;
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
            stopFetch();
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
        if (m_received > 0 && ::ftruncate(m_writer->fd(), 0) == 0)
            ::lseek(m_writer->fd(), 0, SEEK_SET); // the file changed or the server ignores ranges: from the start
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

void Transfer::finish()
{
    stopFetch();
    const int closing = m_writer ? m_writer->Close() : 0;
    if (closing != 0) {
        fail(std::string("The file could not be written: ") + std::strerror(closing) + ".");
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
    stopFetch();
    closePartial(); // the bytes stay for a Retry that continues
    m_state = State::Failed;
    Failed.emit(reason);
}

void Transfer::Pause()
{
    if (m_state != State::Running)
        return;
    stopFetch();
    closePartial();
    m_state = State::Paused;
    Progress.emit();
}

void Transfer::Cancel()
{
    if (m_state == State::Done || m_state == State::Cancelled)
        return;
    stopFetch();
    closePartial();
    ::unlink(m_partial.c_str());
    m_record.reset();
    m_received = 0;
    m_state = State::Cancelled;
}

void Transfer::stopFetch()
{
    m_startWhenWritten = false;
    m_fetch.reset(); // nothing it was doing calls back
}

void Transfer::closePartial()
{
    // Closed after the write under way, if one is; the writer stays to tell of its end.
    if (m_writer)
        m_writer->Close();
}

