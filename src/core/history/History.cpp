/*
 * Keeps visited pages in two SQLite tables, pages with one row per address and visits with one row
 * per visit, and mirrors pages in memory for the address bar. The database is opened by the first
 * call that needs it. Visit, Remove and ClearSince change both tables in one transaction and touch
 * the index only after the commit. LoadIndexStep fills the index in rowid order; until it has
 * reached the end, Complete asks the database instead. The index changes under m_indexLock, so
 * CompleteFromIndex can read it from another thread.
 */
#include "History.h"

#include "core/desktop/AppPath.h"
#include "core/text/Text.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <sqlite3.h>
#include <algorithm>
#include <sstream>

namespace {
constexpr size_t MaxAddressBytes = 8192; // longer addresses are data, not pages
// Both limits must stay below 65536, because the index keeps address and title lengths in 16 bits.
constexpr size_t MaxTitleBytes = 1024;

// A statement that finalises itself; its text is ours, its values are bound.
class Statement {
public:
    // A failed prepare leaves the statement null, so test the object before binding values or
    // stepping.
    Statement(sqlite3 *db, const std::string &sql)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    explicit operator bool() const { return m_stmt != nullptr; }
    // SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary such as bareAddress(address)
    // may end right after the call. Parameters count from 1, while result columns count from 0.
    void bind(int i, const std::string &t) { sqlite3_bind_text(m_stmt, i, t.data(), int(t.size()), SQLITE_TRANSIENT); }
    void bind(int i, int64_t n) { sqlite3_bind_int64(m_stmt, i, n); }
    int step() { return sqlite3_step(m_stmt); }
    void reset() { sqlite3_reset(m_stmt); }
    // A NULL column reads as an empty string.
    std::string text(int column) const
    {
        const unsigned char *t = sqlite3_column_text(m_stmt, column);
        return t ? reinterpret_cast<const char *>(t) : "";
    }
    int64_t number(int column) const { return sqlite3_column_int64(m_stmt, column); }
    // The query must select address, title, last_visit and visits in this order; further columns
    // are left unread.
    std::vector<History::Page> pages()
    {
        std::vector<History::Page> found;
        while (step() == SQLITE_ROW)
            found.push_back({text(0), text(1), number(2), number(3)});
        return found;
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// The text as a LIKE pattern that matches it literally (with ESCAPE '\').
std::string literal(const std::string &t)
{
    std::string out;
    for (char c : t) {
        if (c == '\\' || c == '%' || c == '_')
            out += '\\';
        out += c;
    }
    return out;
}

// Where an address goes on after its scheme ("https://" is 8), or 0 when it has none.
size_t afterSchemeAt(const std::string &address)
{
    // A "://" at position 16 or later, as in an address carried inside another one's query, does
    // not count as a scheme. The result is therefore at most 18, which fits the one-byte offsets
    // of the index.
    const size_t scheme = address.find("://");
    return scheme != std::string::npos && scheme < 16 ? scheme + 3 : 0;
}

// The address without its scheme: "www.example.org/a".
std::string afterScheme(const std::string &address)
{
    return address.substr(afterSchemeAt(address));
}

// The part of an address a person types: no scheme, no "www.".
std::string bareAddress(const std::string &address)
{
    std::string bare = afterScheme(address);
    if (text::AsciiLower(bare.substr(0, 4)) == "www.")
        bare.erase(0, 4);
    return bare;
}

// The initialiser of made fills the table. C++ runs it once even when two threads arrive together,
// which matters because the database thread and a reader of the index both come here.
const unsigned char *lowerTable()
{
    static unsigned char table[256];
    static const bool made = [] {
        for (int c = 0; c < 256; ++c)
            table[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return true;
    }();
    (void)made;
    return table;
}

// ASCII letters in either case, as the database's LIKE compares them.
bool startsWithNoCase(const char *text, size_t length, const char *prefix, size_t prefixLength)
{
    if (length < prefixLength)
        return false;
    const unsigned char *lower = lowerTable();
    for (size_t i = 0; i < prefixLength; ++i)
        if (lower[static_cast<unsigned char>(text[i])] != lower[static_cast<unsigned char>(prefix[i])])
            return false;
    return true;
}

bool startsWithNoCase(const char *text, size_t length, const std::string &prefix)
{
    return startsWithNoCase(text, length, prefix.data(), prefix.size());
}

// Tests the first letter at each position and compares the rest only where it fits. A text of 5
// bytes and a part of 3 give the starts 0, 1 and 2.
bool containsNoCase(const char *text, size_t length, const std::string &part)
{
    if (part.empty())
        return true;
    if (length < part.size())
        return false;
    const unsigned char *lower = lowerTable();
    const unsigned char first = lower[static_cast<unsigned char>(part[0])];
    for (size_t at = 0; at + part.size() <= length; ++at)
        if (lower[static_cast<unsigned char>(text[at])] == first
            && startsWithNoCase(text + at + 1, length - at - 1, part.data() + 1, part.size() - 1))
            return true;
    return false;
}

std::string clipped(const std::string &t, size_t bytes)
{
    if (t.size() <= bytes)
        return t;
    // The loop below looks at the first byte that would be cut off. If it continues a character,
    // the cut moves back to that character's lead byte, so the character is dropped whole: a
    // two-byte letter at 1023 and 1024 gives a title of 1023 bytes.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80)
        --end; // not inside a UTF-8 sequence
    return t.substr(0, end);
}
}

History &History::Stored()
{
    static History stored(DataHome() + "/kestrova-vantorell/History.sqlite");
    return stored;
}

History::History(std::string path) : m_path(std::move(path))
{
}

bool History::open() const
{
    // The outcome of the first attempt is kept, so a database that failed is not opened again on
    // every call. openNow clears m_tried when another try makes sense.
    if (m_tried)
        return m_db != nullptr;
    m_tried = true;
    // Const readers such as Search may be the first to need the database, so opening has to work
    // from a const method.
    auto *self = const_cast<History *>(this);
    return self->openNow();
}

bool History::openNow()
{

    // SQLite creates a missing database file but not the folder it lies in.
    gchar *folder = g_path_get_dirname(m_path.c_str());
    g_mkdir_with_parents(folder, 0700);
    g_free(folder);
    if (sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed; it is null only when there was no memory for it.
        m_error = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    g_chmod(m_path.c_str(), 0600);
    // A statement that meets another program's lock waits up to two seconds before it fails as
    // busy.
    sqlite3_busy_timeout(m_db, 2000);
    // Each visit is its own transaction: what was recorded before a crash stays.
    const bool made = run("PRAGMA journal_mode=WAL") && run("PRAGMA synchronous=NORMAL")
        && run("CREATE TABLE IF NOT EXISTS pages(address TEXT PRIMARY KEY, bare TEXT NOT NULL, title TEXT NOT NULL DEFAULT '',"
               " last_visit INTEGER NOT NULL, visits INTEGER NOT NULL)")
        && run("CREATE TABLE IF NOT EXISTS visits(address TEXT NOT NULL, time INTEGER NOT NULL)")
        && run("CREATE INDEX IF NOT EXISTS visits_by_time ON visits(time)")
        && run("CREATE INDEX IF NOT EXISTS visits_by_address ON visits(address)")
        && run("CREATE INDEX IF NOT EXISTS pages_by_time ON pages(last_visit)")
        && run("CREATE INDEX IF NOT EXISTS pages_by_visits ON pages(visits)");
    // The chain stops at the first statement that fails, so m_error has that statement's message
    // and the handle still has its code, which must be read before the close.
    if (!made) {
        // Not a database of ours (or not one at all): it is left untouched. One that another
        // program held is tried again at the next use.
        const int code = sqlite3_errcode(m_db);
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            m_tried = false;
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    return m_db != nullptr;
}

History::~History()
{
    sqlite3_close(m_db);
}

// Leaves SQLite's message in m_error on failure; success does not clear an earlier one. The
// message is SQLite's memory and goes back through sqlite3_free.
bool History::run(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    m_error = message ? message : "unknown error";
    sqlite3_free(message);
    return false;
}

// Microseconds, the unit of both time columns; the since arguments must use it too.
int64_t History::Now()
{
    return g_get_real_time();
}

bool History::Recordable(const std::string &address, const std::string &programFolder)
{
    if (address.empty() || address.size() > MaxAddressBytes)
        return false;
    // Without a colon the whole address is taken as the scheme, so "example.org" is refused.
    const std::string scheme = text::AsciiLower(address.substr(0, address.find(':')));
    if (scheme == "http" || scheme == "https")
        return true;
    if (scheme != "file")
        return false;
    // Turns percent escapes into the real path, so that it can be compared with programFolder; it
    // gives null for an address that names no local file.
    gchar *path = g_filename_from_uri(address.c_str(), nullptr, nullptr);
    if (!path)
        return false;
    std::string file = path;
    g_free(path);
    // The slash keeps the match to whole folder names: "/opt/app" excludes "/opt/app/help.html"
    // but not "/opt/app2/a.html". programFolder is expected without a slash at its end.
    const std::string own = programFolder + "/";
    return programFolder.empty() || file.compare(0, own.size(), own) != 0;
}

bool History::Visit(const std::string &address, const std::string &title, int64_t when)
{
    if (!open() || address.empty() || address.size() > MaxAddressBytes)
        return false;
    if (when == 0)
        when = Now();
    if (!run("BEGIN"))
        return false;
    // A known address gets one more visit instead of a second row. The later time wins, so visits
    // recorded at 200 and then 100 leave last_visit at 200 with a count of 2. An empty title keeps
    // the stored one.
    Statement page(m_db, "INSERT INTO pages(address, bare, title, last_visit, visits) VALUES(?1, ?2, ?3, ?4, 1)"
                         " ON CONFLICT(address) DO UPDATE SET last_visit = max(last_visit, excluded.last_visit), visits = visits + 1,"
                         " title = CASE WHEN excluded.title <> '' THEN excluded.title ELSE title END");
    Statement visit(m_db, "INSERT INTO visits(address, time) VALUES(?1, ?2)");
    bool done = page && visit;
    if (done) {
        page.bind(1, address);
        page.bind(2, bareAddress(address));
        page.bind(3, clipped(title, MaxTitleBytes));
        page.bind(4, when);
        visit.bind(1, address);
        visit.bind(2, when);
        done = page.step() == SQLITE_DONE && visit.step() == SQLITE_DONE;
    }
    if (!done) {
        // Taken before the rollback, which is a statement of its own and replaces the handle's
        // error.
        m_error = sqlite3_errmsg(m_db);
        run("ROLLBACK");
        return false;
    }
    if (!run("COMMIT"))
        return false;
    // Comes after the commit because indexPage copies the row as the database then holds it.
    indexPage(address);
    return true;
}

bool History::SetTitle(const std::string &address, const std::string &title)
{
    // An empty title is refused, so it cannot wipe one already known.
    if (!open() || title.empty())
        return false;
    Statement update(m_db, "UPDATE pages SET title = ?2 WHERE address = ?1");
    if (!update)
        return false;
    update.bind(1, address);
    update.bind(2, clipped(title, MaxTitleBytes));
    if (update.step() != SQLITE_DONE)
        return false;
    // An address without a row changes nothing and still counts as success; indexPage then finds
    // no row to add.
    indexPage(address);
    return true;
}

std::vector<History::Page> History::Search(const std::string &text, size_t limit) const
{
    if (!open())
        return {};
    std::vector<std::string> words;
    std::istringstream split(text);
    // Splits at white space. Blank text gives no words and so no WHERE clause, and the newest
    // pages are listed.
    for (std::string word; split >> word;)
        words.push_back("%" + literal(word) + "%");
    std::string sql = "SELECT address, title, last_visit, visits FROM pages";
    for (size_t i = 0; i < words.size(); ++i) {
        // Parameter 1 is the limit, so the words start at 2: "foo bar" uses ?2 and ?3, each tested
        // against address and title. Only these numbers enter the SQL text; the words are bound.
        const std::string n = std::to_string(i + 2);
        sql += (i ? " AND" : " WHERE") + std::string(" (address LIKE ?") + n + " ESCAPE '\\' OR title LIKE ?" + n + " ESCAPE '\\')";
    }
    sql += " ORDER BY last_visit DESC LIMIT ?1";
    Statement query(m_db, sql);
    if (!query)
        return {};
    query.bind(1, int64_t(limit));
    for (size_t i = 0; i < words.size(); ++i)
        query.bind(int(i + 2), words[i]);
    return query.pages();
}

std::vector<History::Page> History::Complete(const std::string &typed, size_t limit) const
{
    const std::string noScheme = afterScheme(text::Trimmed(typed));
    const std::string bare = bareAddress(noScheme);
    if (!open() || bare.empty() || limit == 0)
        return {};
    // Matched: the address after its scheme, with or without "www.", starts with the text;
    // or the title holds it. Most visited first; at equal visits an address match first,
    // then the newest.
    if (m_indexComplete)
        return CompleteFromIndex(typed, limit);
    // by_address is 1 or 0, so the descending order puts address matches first among equal visits.
    // This order must stay the same as that of completeFromIndex, or the list would change once
    // the index is complete.
    Statement query(m_db, "SELECT address, title, last_visit, visits, (bare LIKE ?1 ESCAPE '\\' OR address LIKE ?4 ESCAPE '\\') AS by_address"
                          " FROM pages WHERE by_address OR title LIKE ?2 ESCAPE '\\'"
                          " ORDER BY visits DESC, by_address DESC, last_visit DESC LIMIT ?3");
    if (!query)
        return {};
    query.bind(1, literal(bare) + "%");
    query.bind(2, "%" + literal(bare) + "%");
    query.bind(3, int64_t(limit));
    query.bind(4, "%://" + literal(noScheme) + "%");
    return query.pages();
}

std::vector<History::Page> History::CompleteFromIndex(const std::string &typed, size_t limit) const
{
    // Held until the pages are copied out, since an append on the database thread can move both
    // the text and the entries in memory.
    const std::lock_guard<std::mutex> hold(m_indexLock);
    return completeFromIndex(typed, limit);
}

std::vector<History::Page> History::completeFromIndex(const std::string &typed, size_t limit) const
{
    const std::string noScheme = afterScheme(text::Trimmed(typed));
    const std::string bare = bareAddress(noScheme);
    if (bare.empty() || limit == 0)
        return {};
    struct Found {
        const Indexed *page;
        bool byAddress;
    };
    // Points into m_index instead of copying each match; this holds only while the caller keeps
    // the lock.
    std::vector<Found> found;
    const char *text = m_indexText.data();
    for (const Indexed &page : m_index) {
        if (page.gone)
            continue;
        const char *address = text + page.from;
        const bool byAddress = startsWithNoCase(address + page.bare, page.addressLength - page.bare, bare)
            || startsWithNoCase(address + page.rest, page.addressLength - page.rest, noScheme);
        if (byAddress || containsNoCase(address + page.addressLength, page.titleLength, bare))
            found.push_back({&page, byAddress});
    }
    const auto before = [](const Found &x, const Found &y) {
        if (x.page->visits != y.page->visits)
            return x.page->visits > y.page->visits;
        if (x.byAddress != y.byAddress)
            return x.byAddress;
        return x.page->lastVisit > y.page->lastVisit;
    };
    // Only the pages to be returned are put in order: with 500 matches and a limit of 10, the
    // other 490 stay unsorted.
    const size_t kept = std::min(limit, found.size());
    std::partial_sort(found.begin(), found.begin() + long(kept), found.end(), before);
    std::vector<Page> pages;
    for (size_t i = 0; i < kept; ++i)
        pages.push_back({indexedAddress(*found[i].page), indexedTitle(*found[i].page), found[i].page->lastVisit, found[i].page->visits});
    return pages;
}

bool History::LoadIndexStep(size_t rows)
{
    // Also true when the database cannot be opened, so that a caller repeating until true comes to
    // an end.
    if (m_indexComplete || !open())
        return true;
    // Continues after the last rowid read, so rows deleted between two calls do not shift the next
    // slice.
    Statement slice(m_db, "SELECT rowid, address, title, last_visit, visits FROM pages WHERE rowid > ?1 ORDER BY rowid LIMIT ?2");
    if (!slice)
        return false;
    slice.bind(1, m_indexedRowid);
    slice.bind(2, int64_t(rows));
    // The rows are read before the lock is taken, so a reader of the index does not wait for the
    // disk.
    std::vector<std::pair<int64_t, Page>> read;
    while (slice.step() == SQLITE_ROW)
        read.push_back({slice.number(0), {slice.text(1), slice.text(2), slice.number(3), slice.number(4)}});
    const std::lock_guard<std::mutex> hold(m_indexLock);
    for (const auto &[rowid, page] : read) {
        m_indexedRowid = rowid;
        indexAppend(page.address, page.title, page.lastVisit, page.visits);
    }
    // A slice that is not full was the last. With 10000 rows a call, 25000 pages take three calls,
    // and 20000 also take three, the last one empty. rows must be above 0, or the end is not
    // noticed.
    if (read.size() < rows)
        m_indexComplete = true;
    return m_indexComplete;
}

// The caller holds m_indexLock. Entries store offsets, not pointers, because m_indexText may move
// as it grows.
void History::indexAppend(const std::string &address, const std::string &title, int64_t lastVisit, int64_t visits)
{
    Indexed page;
    page.from = uint32_t(m_indexText.size());
    page.addressLength = uint16_t(std::min<size_t>(address.size(), MaxAddressBytes));
    page.titleLength = uint16_t(std::min<size_t>(title.size(), MaxTitleBytes));
    page.rest = uint8_t(afterSchemeAt(address));
    page.bare = uint8_t(startsWithNoCase(address.data() + page.rest, address.size() - page.rest, "www.") ? page.rest + 4 : page.rest);
    page.lastVisit = lastVisit;
    page.visits = visits;
    m_indexText.append(address, 0, page.addressLength);
    m_indexText.append(title, 0, page.titleLength);
    m_index.push_back(page);
}

void History::indexPage(const std::string &address)
{
    // Only this thread changes the index: it reads it without the lock, and takes the lock
    // for each change.
    if (m_indexedRowid == 0 && !m_indexComplete)
        return; // no index yet: the load reads it from the database
    // Walks the index and compares text only where the lengths agree. Entries marked gone are
    // passed over, which leaves at most one for an address.
    const auto known = std::find_if(m_index.begin(), m_index.end(), [&](const Indexed &p) {
        return !p.gone && p.addressLength == address.size() && m_indexText.compare(p.from, p.addressLength, address) == 0;
    });
    const bool wasKnown = known != m_index.end();
    if (wasKnown) {
        const std::lock_guard<std::mutex> hold(m_indexLock);
        // The old entry and its text stay in place, since taking them out would shift the offsets
        // of the pages behind them; the bytes are counted so that the index can be rebuilt later.
        known->gone = true; // its new state is added below
        m_indexGoneBytes += known->addressLength + known->titleLength;
    }
    // Read back from the database because the upsert decides count, time and title there. After
    // Remove there is no row, and the page just stays gone.
    Statement row(m_db, "SELECT title, last_visit, visits FROM pages WHERE address = ?1");
    if (!row)
        return;
    row.bind(1, address);
    // A page the load has not reached yet (a new one has the highest row) is read then.
    if (row.step() == SQLITE_ROW && (wasKnown || m_indexComplete)) {
        // A known page is added even during the load, which has already passed its row and will
        // not bring it again.
        const std::lock_guard<std::mutex> hold(m_indexLock);
        indexAppend(address, row.text(0), row.number(1), row.number(2));
    }
    if (m_indexGoneBytes > m_indexText.size() / 2 && m_indexComplete) {
        // Mostly pages that changed since: the index is read again.
        dropIndex();
        while (!LoadIndexStep(10000)) {
        }
    }
}

void History::dropIndex()
{
    const std::lock_guard<std::mutex> hold(m_indexLock);
    m_index.clear();
    // clear() alone keeps the capacity, which IndexBytes counts.
    m_index.shrink_to_fit();
    m_indexText.clear();
    m_indexText.shrink_to_fit();
    m_indexGoneBytes = 0;
    // With the rowid at 0 and the index incomplete, indexPage leaves changes to the load, which
    // starts again from the first row.
    m_indexedRowid = 0;
    m_indexComplete = false;
}

bool History::Remove(const std::vector<std::string> &addresses)
{
    if (!open() || !run("BEGIN"))
        return false;
    Statement page(m_db, "DELETE FROM pages WHERE address = ?1");
    Statement visits(m_db, "DELETE FROM visits WHERE address = ?1");
    bool done = page && visits;
    // Stops at the first failure, and then nothing is removed. An address that is not in the
    // history deletes no row and is no failure.
    for (size_t i = 0; done && i < addresses.size(); ++i) {
        page.bind(1, addresses[i]);
        visits.bind(1, addresses[i]);
        done = page.step() == SQLITE_DONE && visits.step() == SQLITE_DONE;
        // SQLite refuses new values for a statement that was stepped and not reset.
        page.reset();
        visits.reset();
    }
    if (!done) {
        run("ROLLBACK");
        return false;
    }
    if (!run("COMMIT"))
        return false;
    // The rows are gone by now, so indexPage only marks the entries.
    for (const std::string &address : addresses)
        indexPage(address);
    return true;
}

int64_t History::ClearSince(int64_t since)
{
    if (!open() || !run("BEGIN"))
        return -1;
    Statement before(m_db, "SELECT count(*) FROM pages");
    const int64_t had = before && before.step() == SQLITE_ROW ? before.number(0) : 0;
    // The three statements depend on their order: visits go first, pages are recounted from what
    // is left, and pages at 0 are deleted. With since at 200, a page visited at 100, 200 and 300
    // keeps one visit and a last visit of 100, while one visited only at 250 goes.
    Statement forget(m_db, "DELETE FROM visits WHERE time >= ?1");
    // Pages visited since then: their count and last visit from what is left, or gone.
    Statement recount(m_db, "UPDATE pages SET visits = (SELECT count(*) FROM visits v WHERE v.address = pages.address),"
                            " last_visit = coalesce((SELECT max(time) FROM visits v WHERE v.address = pages.address), 0)"
                            " WHERE last_visit >= ?1");
    Statement empty(m_db, "DELETE FROM pages WHERE visits = 0");
    bool done = forget && recount && empty;
    if (done) {
        forget.bind(1, since);
        recount.bind(1, since);
        done = forget.step() == SQLITE_DONE && recount.step() == SQLITE_DONE && empty.step() == SQLITE_DONE;
    }
    if (!done) {
        m_error = sqlite3_errmsg(m_db);
        run("ROLLBACK");
        return -1;
    }
    if (!run("COMMIT"))
        return -1;
    dropIndex(); // many pages changed: the window reads them again
    // Pages that only lost some visits are still there and do not count, so 0 is a normal result.
    return had - Count();
}

// 0 stands for an empty history and also for one that could not be read.
int64_t History::Count() const
{
    if (!open())
        return 0;
    Statement count(m_db, "SELECT count(*) FROM pages");
    return count && count.step() == SQLITE_ROW ? count.number(0) : 0;
}

std::vector<std::string> History::HostsSince(int64_t since) const
{
    std::vector<std::string> hosts;
    if (!open())
        return hosts;
    // DISTINCT lets a page visited many times be parsed once.
    Statement query(m_db, "SELECT DISTINCT address FROM visits WHERE time >= ?1");
    if (!query)
        return hosts;
    query.bind(1, since);
    while (query.step() == SQLITE_ROW) {
        GUri *uri = g_uri_parse(query.text(0).c_str(), G_URI_FLAGS_NONE, nullptr);
        const char *host = uri ? g_uri_get_host(uri) : nullptr;
        if (host && *host) {
            const std::string lower = text::AsciiLower(host);
            if (std::find(hosts.begin(), hosts.end(), lower) == hosts.end())
                hosts.push_back(lower);
        }
        if (uri)
            g_uri_unref(uri);
    }
    return hosts;
}
