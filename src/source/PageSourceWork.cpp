// The Page Source tab's long work, in slices that leave the window its turns: the page's
// source fetched and put into the editor, coloured as it goes, and a colouring pass.
#include "PageSourceParts.h"

#include "PageSourceParts.h"
#include "core/desktop/AppPath.h"
#include "ui/CommonDialogs.h"
#include "ui/MessageBox.h"
#include "ui/SoundCues.h"
#include "core/desktop/WholeFile.h"
#include "core/settings/modDefenitions.h"
#include "ui/modPrintTextBox.h"
#include <algorithm>
#include <chrono>
#include <cstring>
#include <gdkmm/clipboard.h>
#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/image.h>
#include <sys/stat.h>

namespace pagesource {
// Settings keep colours as 0x00BBGGRR.
uint32_t rgbOf(int32_t value)
{
    return uint32_t(value & 0xFF) << 16 | uint32_t(value & 0xFF00) | uint32_t(value >> 16 & 0xFF);
}

std::string upper(const std::string &text)
{
    gchar *up = g_utf8_strup(text.c_str(), gssize(text.size()));
    std::string result = up;
    g_free(up);
    return result;
}

bool containsNoCase(const std::string &path, const char *what)
{
    return upper(path).find(what) != std::string::npos;
}

// Text the editor can hold: UTF-8 as it is, anything else read as Latin-1; no NULs.
std::string editorText(std::string bytes)
{
    if (!g_utf8_validate(bytes.data(), gssize(bytes.size()), nullptr) && std::memchr(bytes.data(), 0, bytes.size()) == nullptr) {
        gsize written = 0;
        gchar *converted = g_convert(bytes.data(), gssize(bytes.size()), "UTF-8", "ISO-8859-1", nullptr, &written, nullptr);
        if (converted) {
            bytes.assign(converted, written);
            g_free(converted);
        }
    }
    std::string clean;
    clean.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const char *end = nullptr;
        g_utf8_validate(bytes.data() + at, gssize(bytes.size() - at), &end);
        const size_t good = size_t(end - (bytes.data() + at));
        clean.append(bytes, at, good);
        at += good;
        if (at < bytes.size()) { // a NUL, or a byte that is no UTF-8
            clean += "\xEF\xBF\xBD";
            ++at;
        }
    }
    return clean;
}

// Where the next slice of fetched text ends: after a line break where there is one, and
// never inside a character.
size_t sliceEnd(const std::string &text, size_t from)
{
    size_t end = std::min(text.size(), from + SliceBytes);
    if (end == text.size())
        return end;
    const size_t lineEnd = text.rfind('\n', end - 1);
    if (lineEnd != std::string::npos && lineEnd >= from)
        return lineEnd + 1;
    while (end > from && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end > from ? end : std::min(text.size(), from + SliceBytes);
}

// Empties a text from its end until the time is up; true once it is empty. Freeing megabytes
// of text and colours at once would hold the window up.
bool emptied(const Glib::RefPtr<Gtk::TextBuffer> &buffer, std::chrono::steady_clock::time_point until)
{
    while (buffer->get_char_count() > 0 && std::chrono::steady_clock::now() < until) {
        Gtk::TextIter end = buffer->end();
        buffer->erase(buffer->get_iter_at_offset(std::max(0, end.get_offset() - 262144)), end);
    }
    return buffer->get_char_count() == 0;
}
}

using namespace pagesource;

void PageSourceTab::GetPageSource()
{
    PlayCue(CueCategory::PageSource, "/getSource.wav");
    auto work = std::make_unique<Work>();
    work->kind = Work::Kind::Fetch;
    beginWork(std::move(work), "Now Getting the HTML Source...");
    // The page is read once the cover has been drawn: drawing it while the web process
    // works on a large page would hold the window up for both.
    afterNextFrame(&PageSourceTab::fetchSource);
}

void PageSourceTab::afterNextFrame(void (PageSourceTab::*then)())
{
    // Where the tab shows, after the next frame has been laid out and drawn; where it does
    // not, at once. A frame that never comes (the window hidden meanwhile) holds the work up
    // for a tenth of a second at most.
    std::weak_ptr<char> alive = m_life.Token();
    auto pending = std::make_shared<bool>(true);
    const auto run = [this, alive, pending, then, generation = m_generation] {
        if (!*pending || alive.expired() || !m_work || m_generation != generation)
            return;
        *pending = false;
        (this->*then)();
    };
    if (!get_mapped()) {
        run();
        return;
    }
    add_tick_callback([run](const Glib::RefPtr<Gdk::FrameClock> &) {
        Glib::signal_idle().connect_once(run, WorkPriority);
        return false;
    });
    Glib::signal_timeout().connect_once(run, 100);
}

void PageSourceTab::fetchSource()
{
    Work *fetching = m_work.get();
    std::weak_ptr<char> alive = m_life.Token();
    // A newer fetch replaces this one in the view, and its answers never come.
    m_page.RootInnerHtmlInPieces(
        FetchPieceChars,
        [this, alive, fetching](long total) {
            if (alive.expired() || m_work.get() != fetching)
                return;
            if (total < 0) { // no document to read: the editor keeps its text
                endWork();
                return;
            }
            fetching->expected = total;
            fetching->text.reserve(size_t(total) + size_t(total) / 4);
        },
        [this, alive, fetching](const std::string &piece, bool last) {
            if (alive.expired() || m_work.get() != fetching)
                return;
            fetching->text += piece;
            fetching->arrived += long(g_utf8_strlen(piece.data(), gssize(piece.size())));
            if (fetching->expected > 0)
                showProgress(std::min(1.0, double(fetching->arrived) / double(fetching->expected)) / 2);
            if (!last)
                return;
            // All here: into the editor in slices, coloured as it goes when so set.
            fetching->text = editorText(std::move(fetching->text));
            startFill(*fetching, ::State().AutoColorCode, true);
        });
}

void PageSourceTab::startFill(Work &work, bool colour, bool fontColour)
{
    // The text goes into an editor nobody sees yet, in slices, coloured as it goes when so
    // asked; the editor is shown once it is all in.
    work.kind = Work::Kind::Fill;
    work.colour = colour;
    if (fontColour) {
        work.font = colourTag(rgbOf(::State().FontColor));
        work.font->set_priority(int(m_tags->get_size()) - 1);
    }
    if (work.colour) {
        PlayCue(CueCategory::PageSource, "/colorCode.wav");
        work.tag = colourTag(rgbOf(::State().TagColor));
        work.tag->set_priority(int(m_tags->get_size()) - 1);
    }
    work.characters.emplace(work.text);
    LongLineBreaks(work.text, {}, LongLine, LongLinePiece, &work.cuts);
    work.target = Gtk::TextBuffer::create(m_tags);
    work.target->set_enable_undo(false);
    m_slices = Glib::signal_idle().connect(sigc::mem_fun(*this, &PageSourceTab::workSlice), WorkPriority);
}

void PageSourceTab::ColorCodeTags()
{
    if (m_work)
        return;
    PlayCue(CueCategory::PageSource, "/colorCode.wav");
    auto work = std::make_unique<Work>();
    work->kind = Work::Kind::Pass;
    work->readTo = 0;
    work->text.reserve(size_t(m_buffer->get_char_count()));
    work->colour = true;
    work->tag = colourTag(rgbOf(::State().TagColor));
    work->tag->set_priority(int(m_tags->get_size()) - 1);
    // Coloured where it is while no editor shows it (the first slice puts it away), and laid
    // out once when it is shown again.
    work->target = m_buffer;
    beginWork(std::move(work), "Now ColorCoding HTML Source...");
    m_slices = Glib::signal_idle().connect(sigc::mem_fun(*this, &PageSourceTab::workSlice), WorkPriority);
}

bool PageSourceTab::colourUpTo(Work &work, size_t end, std::chrono::steady_clock::time_point until)
{
    // Where a character of the text stands in the buffer, after the line breaks of our own.
    const auto place = [&work](int character) {
        return character + int(std::upper_bound(work.breaks.begin(), work.breaks.end(), character) - work.breaks.begin());
    };
    // Tags come in order, so one place in the text moves forward from tag to tag rather
    // than being looked up from the start each time.
    int atOffset = place(work.colouredTo);
    Gtk::TextIter at = work.target->get_iter_at_offset(atOffset);
    const auto colour = [&](TagSpan span) {
        const int from = place(int(work.characters->at(span.start))); // forward only: counted as it goes
        const int end = int(work.characters->at(span.start + span.length));
        const int to = place(end);
        at.forward_chars(from - atOffset);
        Gtk::TextIter stop = at;
        stop.forward_chars(to - from);
        work.target->apply_tag(work.tag, at, stop);
        at = stop;
        atOffset = to;
        work.colouredTo = end;
    };
    // The clock is read after every colour: on a line of many tags each one costs more
    // than the last, so a slice is measured in time rather than in text.
    while (true) {
        if (work.waiting && work.waiting->start + work.waiting->length > end)
            return true; // wait for the rest of the tag
        if (work.scanned) {
            if (work.waiting)
                colour(*work.waiting);
            work.waiting.reset();
            return true;
        }
        const TagScanner::Step step = work.scanner.step(work.text);
        if (step == TagScanner::Step::Stop) {
            work.scanned = true;
        } else if (step == TagScanner::Step::Tag) {
            const TagSpan next = work.scanner.range();
            if (work.waiting && work.waiting->start + work.waiting->length == next.start) {
                work.waiting->length += next.length;
            } else {
                const bool coloured = bool(work.waiting);
                if (coloured)
                    colour(*work.waiting);
                work.waiting = next;
                if (coloured && std::chrono::steady_clock::now() >= until)
                    return false;
            }
        } else if (work.scanner.scanPosition() >= end && end < work.text.size()) {
            return true;
        }
    }
}

void PageSourceTab::fillSlice(Work &work)
{
    const size_t end = sliceEnd(work.text, work.inserted);
    while (work.inserted < end) {
        // A further piece of a long line stands on a line of its own.
        if (work.nextCut < work.cuts.size() && work.cuts[work.nextCut] == work.inserted) {
            work.target->insert_with_tag(work.target->end(), "\n", m_softBreak);
            work.breaks.push_back(work.target->get_char_count() - 1 - int(work.breaks.size()));
            ++work.nextCut;
        }
        const size_t to = work.nextCut < work.cuts.size() ? std::min(end, work.cuts[work.nextCut]) : end;
        if (work.font)
            work.target->insert_with_tag(work.target->end(), work.text.data() + work.inserted, work.text.data() + to, work.font);
        else
            work.target->insert(work.target->end(), work.text.data() + work.inserted, work.text.data() + to);
        work.inserted = to;
    }
}

void PageSourceTab::insertSoftBreaks(const Glib::RefPtr<Gtk::TextBuffer> &buffer, std::vector<int> &breaks, const std::vector<int> &added)
{
    // In order: a character's place in the buffer is its place in the text plus the breaks
    // before it.
    std::vector<int> all;
    all.reserve(breaks.size() + added.size());
    auto standing = breaks.begin();
    for (int at : added) {
        for (; standing != breaks.end() && *standing < at; ++standing)
            all.push_back(*standing);
        buffer->insert_with_tag(buffer->get_iter_at_offset(at + int(all.size())), "\n", m_softBreak);
        all.push_back(at);
    }
    all.insert(all.end(), standing, breaks.end());
    breaks = std::move(all);
}

void PageSourceTab::readText(Gtk::TextIter at, const Gtk::TextIter &to, std::string &text, std::vector<int> &breaks) const
{
    // The text between the editor's own line breaks is read as it stands: asking GTK to
    // leave hidden text out costs a look at every piece of the text. The reading starts
    // outside a run of breaks, so the next toggle of their tag is where one starts.
    const auto buffer = at.get_buffer();
    while (true) {
        Gtk::TextIter on = at;
        if (!on.starts_tag(m_softBreak) && (!on.forward_to_tag_toggle(m_softBreak) || on > to))
            on = to;
        text += buffer->get_text(at, on, true).raw();
        if (on >= to)
            return;
        Gtk::TextIter off = on;
        off.forward_to_tag_toggle(m_softBreak);
        for (; on < off; on.forward_char())
            breaks.push_back(on.get_offset() - int(breaks.size()));
        at = off;
    }
}

bool PageSourceTab::workSlice()
{
    if (!m_work)
        return false;
    Work &work = *m_work;
    const auto until = std::chrono::steady_clock::now() + SliceTime;
    bool finished = false;
    if (!work.hidden) {
        // Behind the cover an empty editor stands in, in a turn of its own (the old editor
        // goes with all its lines): colours put on a shown text would be laid out again one
        // by one. The text a fill replaces, shown nowhere now, is emptied in slices.
        if (work.kind == Work::Kind::Fill) {
            work.old = m_buffer;
            work.old->set_enable_undo(false);
        }
        showBuffer(Gtk::TextBuffer::create(m_tags));
        work.hidden = true;
    } else if (work.kind == Work::Kind::Fill && work.old) {
        // The old text goes first, a piece at a time.
        if (emptied(work.old, until))
            work.old.reset();
    } else if (work.kind == Work::Kind::Fill) {
        // Into an editor nobody sees yet, coloured as it goes: as much as the slice's time
        // allows.
        const auto caughtUp = [&] { return !work.colour || colourUpTo(work, work.inserted, until); };
        bool coloured = caughtUp();
        while (coloured && work.inserted < work.text.size() && std::chrono::steady_clock::now() < until) {
            fillSlice(work);
            coloured = caughtUp();
        }
        finished = coloured && work.inserted >= work.text.size();
        showProgress(0.5 + 0.5 * double(work.inserted) / double(std::max<size_t>(1, work.text.size())));
    } else if (work.kind == Work::Kind::Pass && work.readTo >= 0) {
        // The text is read out of the buffer a piece at a time, with where the editor's own
        // line breaks stand in it.
        Gtk::TextIter from = work.target->get_iter_at_offset(work.readTo);
        while (!from.is_end() && std::chrono::steady_clock::now() < until) {
            Gtk::TextIter to = from;
            to.forward_chars(ReadPiece);
            if (to.has_tag(m_softBreak) && !to.starts_tag(m_softBreak))
                to.forward_to_tag_toggle(m_softBreak); // not inside a run of breaks
            readText(from, to, work.text, work.breaks);
            from = to;
        }
        work.readTo = from.is_end() ? -1 : from.get_offset();
        if (from.is_end())
            work.characters.emplace(work.text);
    } else if (work.kind == Work::Kind::Pass && !work.broken) {
        // The breaks that stand stay; a line made long since (text typed or pasted into
        // it) is broken up too.
        insertSoftBreaks(work.target, work.breaks, LongLineBreaks(work.text, work.breaks, LongLine, LongLinePiece));
        work.broken = true;
    } else {
        finished = colourUpTo(work, work.text.size(), until);
        showProgress(double(work.scanner.scanPosition()) / double(std::max<size_t>(1, work.text.size())));
    }
    if (!finished)
        return true;
    if (work.target == m_buffer) {
        finishWork();
        return false;
    }
    // The editor lays its lines out in the next frame, behind the cover, and the cover goes
    // after that: a text of megabytes is not laid out and drawn in one turn.
    showBuffer(work.target);
    afterNextFrame(&PageSourceTab::finishWork);
    return false;
}

void PageSourceTab::finishWork()
{
    const bool filled = m_work->kind == Work::Kind::Fill;
    const bool coloured = m_work->colour;
    endWork();
    Gtk::TextIter start = m_buffer->begin();
    if (!filled && m_buffer->get_char_count() > 0)
        start.forward_char();
    m_buffer->place_cursor(start);
    if (filled)
        PageSourceFilled.emit();
    if (coloured)
        ColorCodingFinished.emit();
}
