// A file written without the main loop waiting on the disk: pieces written in the order
// given, one at a time, on a worker thread, each told when it is on disk (or why not). The
// writer's descriptor stays open until a write under way is over, even when the writer goes
// first, and such a late write tells nobody.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class FileWriter {
public:
    using Bytes = std::shared_ptr<const std::vector<char>>;

    explicit FileWriter(int fd); // takes the descriptor over
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // Writes the first n bytes after everything asked for before; the writer holds the
    // bytes until then. done gets 0 or an errno value.
    void Write(Bytes bytes, size_t n, std::function<void(int error)> done);
    // Whether a write is under way or waiting.
    bool busy() const;
    int fd() const;
    // Closes the file once every write asked for is over (each still told); the error of
    // the close (0 when none) is known only when nothing was left to write. -1 from fd()
    // from then on.
    int Close();

private:
    struct Descriptor;
    struct Queue;
    void writeNext();

    std::shared_ptr<Queue> m_queue;
};
