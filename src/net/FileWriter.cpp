#include "FileWriter.h"

#include <cerrno>
#include <gio/gio.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

struct FileWriter::Descriptor {
    int fd;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

FileWriter::FileWriter(int fd) : m_fd(std::make_shared<Descriptor>(fd)) {}

FileWriter::~FileWriter() = default; // a write under way holds the descriptor until it is over

int FileWriter::fd() const
{
    return m_fd ? m_fd->fd : -1;
}

int FileWriter::Close()
{
    if (!m_fd)
        return 0;
    if (*m_busy || m_fd.use_count() > 1) {
        m_fd.reset(); // closed by the write under way once it is over
        return 0;
    }
    const int fd = std::exchange(m_fd->fd, -1);
    m_fd.reset();
    return ::close(fd) == 0 ? 0 : errno;
}

namespace {
struct Piece {
    std::shared_ptr<void> descriptor; // kept open until the write is over
    int fd;
    std::vector<char> bytes;
    int error = 0;
};
}

void FileWriter::Write(const char *bytes, size_t n, std::function<void(int error)> done)
{
    *m_busy = true;
    auto *piece = new Piece{m_fd, fd(), std::vector<char>(bytes, bytes + n)};
    struct Told {
        std::weak_ptr<char> life;
        std::shared_ptr<bool> busy;
        std::function<void(int)> done;
    };
    GTask *task = g_task_new(nullptr, nullptr, [](GObject *, GAsyncResult *result, gpointer data) {
        std::unique_ptr<Told> told(static_cast<Told *>(data));
        auto *p = static_cast<Piece *>(g_task_propagate_pointer(G_TASK(result), nullptr));
        const int error = p ? p->error : EIO;
        delete p;
        *told->busy = false;
        if (!told->life.expired() && told->done)
            told->done(error);
    }, new Told{m_life, m_busy, std::move(done)});
    g_task_set_task_data(task, piece, nullptr);
    g_task_run_in_thread(task, [](GTask *t, gpointer, gpointer data, GCancellable *) {
        auto *p = static_cast<Piece *>(data);
        const char *at = p->bytes.data();
        size_t left = p->bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(p->fd, at, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                p->error = written < 0 ? errno : ENOSPC;
                break;
            }
            at += written;
            left -= size_t(written);
        }
        g_task_return_pointer(t, p, nullptr);
    });
    g_object_unref(task);
}
