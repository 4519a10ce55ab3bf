// The pages a person visited: address, title, time and visit count, in an SQLite database
// of the user's data folder. The History window lists and deletes them; the address bar
// completes from them. In the program the database is used on one thread (HistoryService's
// worker); the address bar's index alone is also read from another (CompleteFromIndex).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <cstring>
#include <string>
#include <vector>

struct sqlite3;

class History {
public:
    struct Page {
        std::string address, title;
        int64_t lastVisit = 0; // microseconds since 1970 (UTC)
        int64_t visits = 0;
    };

    // The database of the user's data folder.
    static History &Stored();
    // Opened on first use, not before: a window that never needs it does not wait for it.
    explicit History(std::string path);
    ~History();
    History(const History &) = delete;
    History &operator=(const History &) = delete;

    // False when the database could not be opened or is not one of ours; error() says why.
    // A file that is not a database is left as it is.
    bool ok() const { return open(); }
    const std::string &error() const { return m_error; }
    const std::string &path() const { return m_path; }

    // One visit, at that time (now when 0). Addresses that are not worth keeping (see
    // Recordable) are not passed in. False when it could not be written.
    bool Visit(const std::string &address, const std::string &title, int64_t when = 0);
    // The page's title came after its visit was recorded.
    bool SetTitle(const std::string &address, const std::string &title);
    // Newest first: pages whose address or title holds every word of the text.
    std::vector<Page> Search(const std::string &text, size_t limit) const;
    // For the address bar, most visited first: addresses that start with the typed text
    // (scheme and "www." left aside) and titles that hold it; between pages visited as
    // often, an address that matches comes before a title that does.
    std::vector<Page> Complete(const std::string &typed, size_t limit) const;
    bool Remove(const std::vector<std::string> &addresses);
    // The address bar's index of every page, in memory, so that each key press is answered
    // at once even from a long history. It is filled a slice of rows per call (the window
    // calls this while idle); true once it is complete. Until then Complete() asks the
    // database.
    bool LoadIndexStep(size_t rows);
    bool IndexComplete() const { return m_indexComplete; }
    size_t IndexBytes() const
    {
        const std::lock_guard<std::mutex> hold(m_indexLock);
        return m_indexText.capacity() + m_index.capacity() * sizeof(Indexed);
    }
    // As Complete, from the index alone (what of it is read so far): safe beside the thread
    // that uses the database, and never waits for the database.
    std::vector<Page> CompleteFromIndex(const std::string &typed, size_t limit) const;
    // Forgets the visits made since that time (0: all of them); pages with no visit left
    // go. Returns how many pages were forgotten entirely, or -1 when it failed.
    int64_t ClearSince(int64_t since);
    int64_t Count() const;
    // The hosts of the pages visited since that time, in lower case.
    std::vector<std::string> HostsSince(int64_t since) const;

    static int64_t Now();
    // Whether a page belongs in the history: http and https pages, and files other than
    // the program's own (its start page, banners and help under programFolder).
    static bool Recordable(const std::string &address, const std::string &programFolder);

private:
    // A page of the index: its address and title lie in m_indexText, one after the other,
    // so that a key press reads one block of memory instead of 100,000 small ones.
    struct Indexed {
        uint32_t from = 0;     // where its address starts in m_indexText
        uint16_t addressLength = 0, titleLength = 0;
        uint8_t rest = 0, bare = 0; // where the address goes on after its scheme, and after "www."
        bool gone = false;
        int64_t lastVisit = 0, visits = 0;
    };
    void indexAppend(const std::string &address, const std::string &title, int64_t lastVisit, int64_t visits);
    std::vector<Page> completeFromIndex(const std::string &typed, size_t limit) const; // with the lock held
    std::string indexedAddress(const Indexed &page) const { return m_indexText.substr(page.from, page.addressLength); }
    std::string indexedTitle(const Indexed &page) const { return m_indexText.substr(page.from + page.addressLength, page.titleLength); }
    bool run(const char *sql);
    bool open() const;
    bool openNow();
    mutable bool m_tried = false;
    void indexPage(const std::string &address); // as the database has it now
    void dropIndex();
    std::vector<Indexed> m_index;
    std::string m_indexText;
    size_t m_indexGoneBytes = 0;
    int64_t m_indexedRowid = 0; // the rows up to this one are in the index
    std::atomic<bool> m_indexComplete{false};
    // Held while the index changes, and while a reader on another thread reads it.
    mutable std::mutex m_indexLock;
    std::string m_path;
    std::string m_error;
    sqlite3 *m_db = nullptr;
};
