// The transfers' file writer: the main loop goes on while a write waits on its file (here a
// pipe nobody reads yet, as a slow or stuck disk would hold it), pieces land in order, and a
// writer that goes while its write is under way tells nobody and closes the file after it.
#include "net/FileWriter.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <glib.h>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace {
std::string readAll(int fd)
{
    std::string all;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        all.append(buffer, size_t(n));
    return all;
}
}

TEST(FileWriter, TheMainLoopGoesOnWhileAWriteWaitsAndPiecesLandInOrder)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const auto first = std::make_shared<std::vector<char>>(1 << 20, 'a'); // far more than a pipe holds
    const auto second = std::make_shared<std::vector<char>>(1000, 'b');
    std::string told;
    {
        FileWriter writer(ends[1]);
        // Asked for at once: the second waits for the first.
        writer.Write(first, first->size(), [&](int error) { told += "1:" + std::to_string(error) + " "; });
        writer.Write(second, second->size(), [&](int e) { told += "2:" + std::to_string(e); });
        // Nobody reads yet: the write is stuck, and the loop still turns.
        int turns = 0;
        guint timer = g_timeout_add(5, [](gpointer n) -> gboolean { ++*static_cast<int *>(n); return G_SOURCE_CONTINUE; }, &turns);
        EXPECT_TRUE(SpinUntil([&] { return turns >= 20; }, 5000)) << "the main loop waited on the write";
        EXPECT_TRUE(writer.busy());
        EXPECT_EQ(told, "");
        g_source_remove(timer);
        GThread *reader = g_thread_new("reader", [](gpointer fd) -> gpointer {
            return new std::string(readAll(GPOINTER_TO_INT(fd)));
        }, GINT_TO_POINTER(ends[0]));
        EXPECT_TRUE(SpinUntil([&] { return told == "1:0 2:0"; })) << told;
        EXPECT_EQ(writer.Close(), 0);
        auto *got = static_cast<std::string *>(g_thread_join(reader));
        EXPECT_EQ(*got, std::string(first->begin(), first->end()) + std::string(second->begin(), second->end()));
        delete got;
    }
    ::close(ends[0]);
}

TEST(FileWriter, AWriterThatGoesDuringAWriteTellsNobodyAndClosesTheFileAfterIt)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    auto piece = std::make_shared<std::vector<char>>(1 << 20, 'c');
    bool told = false;
    {
        FileWriter writer(ends[1]);
        writer.Write(piece, piece->size(), [&](int) { told = true; });
        piece.reset(); // the writer holds the bytes while it writes them
    } // gone while the write waits for a reader
    struct Reader {
        int fd;
        std::string got;
        std::atomic<bool> done{false};
    } reader{ends[0], {}, {}};
    GThread *thread = g_thread_new("reader", [](gpointer r) -> gpointer {
        auto *self = static_cast<Reader *>(r);
        self->got = readAll(self->fd);
        self->done = true;
        return nullptr;
    }, &reader);
    // The reader sees the end once the write is over and its file closed after it.
    EXPECT_TRUE(SpinUntil([&] { return reader.done.load(); })) << "the file was never closed";
    g_thread_join(thread);
    EXPECT_EQ(reader.got.size(), size_t(1 << 20)) << "the write under way was cut short";
    SpinUntil([] { return !g_main_context_pending(nullptr); }, 1000);
    EXPECT_FALSE(told);
    ::close(ends[0]);
}
