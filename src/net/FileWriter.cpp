#include "FileWriter.h"

#include <cerrno>
#include <deque>
#include <gio/gio.h>
#include <string>
#include <unistd.h>
#include <utility>

struct FileWriter::Descriptor {
    int fd;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {
struct Piece {
    FileWriter::Bytes bytes;
    size_t n;
    std::function<void(int)> done;
};

// What a worker thread writes, in order: the descriptor is held open, and the bytes alive,
// until it is over. Each piece's error, 0 when it is on disk.
struct Writing {
    std::shared_ptr<void> descriptor;
    int fd;
    std::vector<FileWriter::Bytes> bytes;
    std::vector<size_t> sizes;
    std::vector<int> errors;
};
}

struct FileWriter::Queue {
    std::deque<Piece> waiting;
    bool writing = false;
    bool closing = false; // the descriptor goes once the last write asked for is over
    std::shared_ptr<Descriptor> descriptor;
    FileWriter *writer; // null once the writer has gone
};

FileWriter::FileWriter(int fd) : m_queue(std::make_shared<Queue>())
{
    m_queue->descriptor = std::make_shared<Descriptor>(fd);
    m_queue->writer = this;
}

FileWriter::~FileWriter()
{
    m_queue->writer = nullptr; // a write under way tells nobody, and none waiting is made
    m_queue->waiting.clear();
    if (!m_queue->writing)
        m_queue->descriptor.reset();
}

int FileWriter::fd() const
{
    return m_queue->descriptor && !m_queue->closing ? m_queue->descriptor->fd : -1;
}

bool FileWriter::busy() const
{
    return m_queue->writing || !m_queue->waiting.empty();
}

int FileWriter::Close()
{
    if (!m_queue->descriptor || m_queue->closing)
        return 0;
    if (busy()) {
        m_queue->closing = true; // closed once the writes asked for are over
        return 0;
    }
    const int fd = std::exchange(m_queue->descriptor->fd, -1);
    m_queue->descriptor.reset();
    return ::close(fd) == 0 ? 0 : errno;
}

void FileWriter::Write(Bytes bytes, size_t n, std::function<void(int error)> done)
{
    m_queue->waiting.push_back({std::move(bytes), n, std::move(done)});
    if (!m_queue->writing)
        writeNext();
}

void FileWriter::writeNext()
{
    if (m_queue->writing || !m_queue->descriptor)
        return;
    if (m_queue->waiting.empty()) {
        if (m_queue->closing)
            m_queue->descriptor.reset(); // the last write asked for is over
        return;
    }
    // Everything waiting goes to the worker at once: one turn of the main loop for many
    // pieces when the disk is slower than the network.
    auto *writing = new Writing{m_queue->descriptor, m_queue->descriptor->fd, {}, {}, {}};
    std::vector<std::function<void(int)>> told;
    while (!m_queue->waiting.empty()) {
        Piece &piece = m_queue->waiting.front();
        writing->bytes.push_back(std::move(piece.bytes));
        writing->sizes.push_back(piece.n);
        told.push_back(std::move(piece.done));
        m_queue->waiting.pop_front();
    }
    m_queue->writing = true;
    struct Told {
        std::shared_ptr<Queue> queue;
        std::vector<std::function<void(int)>> done;
    };
    g_autoptr(GTask) task = g_task_new(nullptr, nullptr, [](GObject *, GAsyncResult *result, gpointer data) {
        std::unique_ptr<Told> told(static_cast<Told *>(data));
        std::unique_ptr<Writing> w(static_cast<Writing *>(g_task_propagate_pointer(G_TASK(result), nullptr)));
        const std::vector<int> errors = w ? w->errors : std::vector<int>(told->done.size(), EIO);
        w.reset(); // the descriptor closes here when the writer has let go of it
        std::shared_ptr<Queue> queue = told->queue;
        queue->writing = false;
        for (size_t i = 0; i < told->done.size() && queue->writer; ++i)
            if (told->done[i])
                told->done[i](i < errors.size() ? errors[i] : EIO);
        if (queue->writer) // the writer may have gone while it was told
            queue->writer->writeNext();
        else
            queue->descriptor.reset();
    }, new Told{m_queue, std::move(told)});
    g_task_set_task_data(task, writing, nullptr);
    g_task_run_in_thread(task, [](GTask *t, gpointer, gpointer data, GCancellable *) {
        auto *w = static_cast<Writing *>(data);
        int failed = 0; // after a piece that could not be written, none is
        for (size_t i = 0; i < w->bytes.size(); ++i) {
            const char *at = w->bytes[i]->data();
            size_t left = failed ? 0 : w->sizes[i];
            while (left > 0) {
                const ssize_t written = ::write(w->fd, at, left);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0) {
                    failed = written < 0 ? errno : ENOSPC;
                    break;
                }
                at += written;
                left -= size_t(written);
            }
            w->errors.push_back(failed);
        }
        g_task_return_pointer(t, w, nullptr);
    });
}
