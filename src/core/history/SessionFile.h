// The browser windows open now (address and place), kept in the user's data folder while
// the program runs, so that the next start can offer them back after a crash, or open them
// again when the user asked for the windows from last time.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct SavedWindow {
    std::string address;
    int x = 0, y = 0, width = 0, height = 0; // the outer rectangle, in pixels
    bool maximised = false;
    bool operator==(const SavedWindow &o) const
    {
        return address == o.address && x == o.x && y == o.y && width == o.width && height == o.height && maximised == o.maximised;
    }
};

struct SavedSession {
    bool running = false; // written while the program runs; a file still saying so was left by a crash
    std::vector<SavedWindow> windows;
};

class SessionFile {
public:
    // The file of the user's data folder.
    static std::string DefaultPath();
    explicit SessionFile(std::string path) : m_path(std::move(path)) {}

    // What the file holds; an empty session when there is none. At most MaxWindows windows,
    // only http, https and file addresses.
    SavedSession Read() const;
    // Written whole (beside it, then renamed), readable by the user alone. False on failure.
    bool Write(const SavedSession &session) const;
    bool Remove() const;
    const std::string &path() const { return m_path; }

    static constexpr size_t MaxWindows = 50;

private:
    std::string m_path;
};
