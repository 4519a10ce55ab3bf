/*
 * Replaces files by way of a temporary file and a rename, reads files up to a size limit, makes
 * folders and passes on failed saves. WriteWholeFile leaves the old file alone until its last step
 * and returns the reason of a failure without reporting it; telling the user is a separate call to
 * ReportWriteFailure. ReadSmallFileAsync runs ReadSmallFile on a worker thread. The reporter and
 * the set of paths already told last for the whole run and have no lock, so they belong to one
 * thread.
 */
#include "WholeFile.h"

#include <gio/gio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string errnoText(int code)
{
    return std::strerror(code);
}
}

bool MakePath(const std::string &folder, mode_t mode)
{
    if (folder.empty())
        return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // The recursion climbs to the nearest folder that exists; "." and "/" are their own parents
    // and end it.
    const std::string parent = folderOf(folder);
    if (parent != folder && !MakePath(parent, mode))
        return false;
    // EEXIST is success: another process may have made the folder since the stat, or "/a/b/" had
    // "/a/b" made as its parent.
    return ::mkdir(folder.c_str(), mode) == 0 || errno == EEXIST;
}

bool MakePrivateFolder(const std::string &folder)
{
    if (!MakePath(folder, 0700))
        return false;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false; // a link, or someone else's: left alone
    return (st.st_mode & 077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

std::optional<std::string> WriteWholeFile(const std::string &path, const std::string &bytes, std::optional<mode_t> mode)
{
    // A short name beside the file: the file's own name may already be as long as a name
    // can be.
    std::string temp = folderOf(path) + "/.kv-write-XXXXXX";
    // The temporary file lies in the same folder because a rename cannot cross file systems.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errnoText(errno);
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temp.c_str());
        return std::optional<std::string>(errnoText(code));
    };
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        written += size_t(n);
    }
    struct stat existing {};
    // A mode from the caller wins over that of an existing file.
    const mode_t wanted = mode ? *mode : (::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
    // Synced before the rename, so that after a crash path does not name a file whose bytes never
    // reached the disk.
    if (::fchmod(fd, wanted) != 0 || ::fsync(fd) != 0)
        return fail(errno);
    // fail would close fd a second time, so this step cleans up by itself.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return errnoText(code);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return errnoText(code);
    }
    return std::nullopt;
}

std::optional<std::string> ReadSmallFile(const std::string &path, size_t maxBytes)
{
    // O_NONBLOCK lets the open of a FIFO return without a writer; the type is then checked on the
    // open descriptor, so it is that of the very file being read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.resize(size_t(st.st_size));
    size_t got = 0;
    for (;;) {
        // A 100-byte file fills the buffer, which grows to 4196 for one more read; that read
        // returns 0 and the final resize brings it back to 100.
        if (got == out.size()) {
            if (out.size() >= maxBytes)
                break;
            out.resize(std::min(maxBytes, out.size() + 4096)); // the file grew meanwhile
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

void ReadSmallFileAsync(const std::string &path, size_t maxBytes, std::function<void(FileRead)> done)
{
    struct Reading {
        std::string path;
        size_t maxBytes;
        std::function<void(FileRead)> done;
        FileRead result;
    };
    g_autoptr(GTask) task = g_task_new(nullptr, nullptr, [](GObject *, GAsyncResult *result, gpointer) {
        auto *reading = static_cast<Reading *>(g_task_get_task_data(G_TASK(result)));
        reading->done(std::move(reading->result));
    }, nullptr);
    g_task_set_task_data(task, new Reading{path, maxBytes, std::move(done), {}}, [](gpointer r) { delete static_cast<Reading *>(r); });
    g_task_run_in_thread(task, [](GTask *t, gpointer, gpointer data, GCancellable *) {
        auto *reading = static_cast<Reading *>(data);
        // This first look only finds the reason to give; ReadSmallFile checks again, as the file
        // may change in between.
        struct stat info {};
        if (::stat(reading->path.c_str(), &info) != 0)
            reading->result.why = std::strerror(errno);
        else if (!S_ISREG(info.st_mode))
            reading->result.why = "It is not a file.";
        else if (size_t(info.st_size) > reading->maxBytes)
            reading->result.why = "It is larger than " + std::to_string(reading->maxBytes >> 20) + " MB.";
        else if (!(reading->result.bytes = ReadSmallFile(reading->path, reading->maxBytes)))
            reading->result.why = "It could not be read.";
        g_task_return_boolean(t, TRUE);
    });
}

namespace {
std::function<void(const std::string &, const std::string &)> &reporter()
{
    static std::function<void(const std::string &, const std::string &)> report;
    return report;
}
}

void SetWriteFailureReporter(std::function<void(const std::string &, const std::string &)> report)
{
    reporter() = std::move(report);
}

void ReportWriteFailure(const std::string &path, const std::string &reason)
{
    static std::set<std::string> told;
    // A path stays in the set for the run, so a later failure with another reason is not told
    // again.
    if (!told.insert(path).second)
        return;
    if (reporter())
        reporter()(path, reason);
    else
        std::fprintf(stderr, "%s could not be saved: %s\n", path.c_str(), reason.c_str());
}
