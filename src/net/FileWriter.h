// A file written without the main loop waiting on the disk: one piece at a time, in order,
// on a worker thread, each told when it is on disk (or why not). The writer's descriptor
// stays open until a write under way is over, even when the writer goes first, and such a
// late write tells nobody.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

class FileWriter {
public:
    explicit FileWriter(int fd); // takes the descriptor over
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // The bytes are copied: they need not outlive the call. done gets 0 or an errno value.
    void Write(const char *bytes, size_t n, std::function<void(int error)> done);
    bool busy() const { return *m_busy; }
    int fd() const;
    // Closes the file once no write is under way; the error of the close (0 when none) is
    // known only when nothing was under way.
    int Close();

private:
    struct Descriptor;
    std::shared_ptr<Descriptor> m_fd;
    std::shared_ptr<bool> m_busy = std::make_shared<bool>(false);
    std::shared_ptr<char> m_life = std::make_shared<char>();
};
