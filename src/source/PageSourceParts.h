// What the Page Source tab's parts share: the pace of its long work, the work itself, and
// the text helpers its commands and its work both use.
#pragma once

#include "PageSourceTab.h"
#include "core/text/TagScanner.h"
#include "ui/CommonDialogs.h"

#include <chrono>
#include <gdk/gdk.h>
#include <optional>
#include <string>
#include <vector>

namespace pagesource {
const FileFilters SaveFilters = {{"Text Files", "*.txt"}, {"Rich Text Files", "*.rtf"}, {"HTML Document", "*.htm*"}};
// How long a slice of work holds the main loop, and how much text goes in at a time: the
// editor lays out what changed before the next slice, and that is paid for by the slice.
inline constexpr auto SliceTime = std::chrono::milliseconds(8);
inline constexpr size_t SliceBytes = 16384;
// A line longer than LongLine is shown, and coloured, in pieces of LongLinePiece on lines of
// their own. GTK lays a line out as one paragraph whenever it is drawn or the cursor enters
// it (a tenth of a second for a coloured line of 90,000 characters), and it tidies a whole
// line up after every colour put on it, so colouring a line costs the square of its tags.
// The line breaks between the pieces are the editor's own: hidden, and left out of the text
// wherever it is read (saved, printed, found, copied, put back into the page).
inline constexpr int LongLine = 2048;
inline constexpr int LongLinePiece = 1024;
inline constexpr auto ProgressEvery = std::chrono::milliseconds(100);
// Slices run after input and drawing but before the text views' own background layout,
// which for a shown text of megabytes goes on for seconds.
inline constexpr int WorkPriority = GDK_PRIORITY_REDRAW + 1;
inline constexpr int FetchPieceChars = 1 << 19;
inline constexpr int ReadPiece = 1 << 18; // characters a pass reads out of the editor at a time
inline constexpr size_t LargestFile = size_t(256) << 20;

// Settings keep colours as 0x00BBGGRR.
uint32_t rgbOf(int32_t value);
std::string upper(const std::string &text);
bool containsNoCase(const std::string &path, const char *what);
// Text the editor can hold: UTF-8 as it is, anything else read as Latin-1; no NULs.
std::string editorText(std::string bytes);
// Where the next slice of fetched text ends: after a line break where there is one, and
// never inside a character.
size_t sliceEnd(const std::string &text, size_t from);
// Empties a text from its end until the time is up; true once it is empty. Freeing megabytes
// of text and colours at once would hold the window up.
bool emptied(const Glib::RefPtr<Gtk::TextBuffer> &buffer, std::chrono::steady_clock::time_point until);
}

struct PageSourceTab::Work {
    enum class Kind { Fetch, Fill, Pass } kind;
    std::string text;         // fetched, or the editor's text for a pass
    long expected = 0;        // UTF-16 units a fetch announced
    long arrived = 0;         // and how many have come
    size_t inserted = 0;      // bytes of text in the editor (fill)
    std::vector<size_t> cuts; // where the fill breaks long lines, in bytes of the text
    size_t nextCut = 0;
    bool colour = false;      // colour the tags as the text goes in
    TagScanner scanner;
    // Tags found but not yet coloured: tags that touch are coloured as one, and one that
    // reaches past the text put in so far waits for the rest.
    std::optional<TagSpan> waiting;
    bool scanned = false;     // the scanner has nothing more
    std::optional<CharacterCounter> characters;
    int colouredTo = 0;       // the character where the last colour ended
    // The editor's own line breaks in the buffer: each stands after that many characters of
    // the text.
    std::vector<int> breaks;
    int readTo = -1;          // a pass: where in the buffer its text has been read to (-1: all read)
    bool broken = false;      // a pass: every long line is broken up
    Glib::RefPtr<Gtk::TextTag> font, tag;
    Glib::RefPtr<Gtk::TextBuffer> target; // where the text goes, or is coloured
    Glib::RefPtr<Gtk::TextBuffer> old;    // the text a fill replaces, emptied before it goes
    bool hidden = false;                  // the text the work replaces or colours is in no editor
};

