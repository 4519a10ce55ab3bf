#include "PageSourceTab.h"

#include "core/AppPath.h"
#include "ui/CommonDialogs.h"
#include "ui/MessageBox.h"
#include "ui/SoundCues.h"
#include "core/WholeFile.h"
#include "core/modDefenitions.h"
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

namespace {
const FileFilters SaveFilters = {{"Text Files", "*.txt"}, {"Rich Text Files", "*.rtf"}, {"HTML Document", "*.htm*"}};
const struct {
    const char *tip;
    const char *picture;
} Commands[] = {
    {"Open a file", "Open.svg"},
    {"Save the content to a file", "Save.svg"},
    {"Print the content", "Print.svg"},
    {"Find a string in the current file", "Find.svg"},
    {"Erase the content", "Erase.svg"},
    {"Get the source code", "GetSource.svg"},
    {"Upload the source code to the current web browser", "Upload.svg"},
    {"Color code the html source", "ColorCode.svg"},
};

// How long a slice of work holds the main loop, and how much text goes in at a time: the
// editor lays out what changed before the next slice, and that is paid for by the slice.
constexpr auto SliceTime = std::chrono::milliseconds(8);
constexpr size_t SliceBytes = 16384;
// A line longer than LongLine is shown, and coloured, in pieces of LongLinePiece on lines of
// their own. GTK lays a line out as one paragraph whenever it is drawn or the cursor enters
// it (a tenth of a second for a coloured line of 90,000 characters), and it tidies a whole
// line up after every colour put on it, so colouring a line costs the square of its tags.
// The line breaks between the pieces are the editor's own: hidden, and left out of the text
// wherever it is read (saved, printed, found, copied, put back into the page).
constexpr int LongLine = 2048;
constexpr int LongLinePiece = 1024;
constexpr auto ProgressEvery = std::chrono::milliseconds(100);
// Slices run after input and drawing but before the text views' own background layout,
// which for a shown text of megabytes goes on for seconds.
constexpr int WorkPriority = GDK_PRIORITY_REDRAW + 1;
constexpr int FetchPieceChars = 1 << 19;
constexpr int ReadPiece = 1 << 18; // characters a pass reads out of the editor at a time
constexpr size_t LargestFile = size_t(256) << 20;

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

PageSourceTab::PageSourceTab(Gtk::Window &window, HtmlView &page)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8)
    , m_window(window)
    , m_page(page)
    , m_tags(Gtk::TextTagTable::create())
    , m_buffer(Gtk::TextBuffer::create(m_tags))
{
    m_softBreak = Gtk::TextTag::create("soft-line-break");
    m_softBreak->property_invisible() = true;
    m_tags->add(m_softBreak);
    set_name("tabPageSource");
    set_margin(6);
    auto *heading = Gtk::make_managed<Gtk::Label>("Tools");
    heading->set_name("lblPageSourceTools");
    VmnuPageSource.set_name("VmnuPageSource");
    VmnuPageSource.append(*heading);
    for (int i = 0; i < 8; ++i) {
        Gtk::Button &button = VmnuPageSourceMenuItem[i];
        button.set_name("VmnuPageSourceMenuItem" + std::to_string(i));
        button.set_tooltip_text(Commands[i].tip);
        gtk_accessible_update_property(GTK_ACCESSIBLE(button.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, Commands[i].tip, -1);
        auto *picture = Gtk::make_managed<Gtk::Image>(DataPath() + "/Images/Tools/" + Commands[i].picture);
        picture->set_pixel_size(32);
        button.set_child(*picture);
        button.signal_clicked().connect([this, i] { PageSourceCommand(i + 1); });
        VmnuPageSource.append(button);
    }
    // In a short window the strip scrolls rather than making the window taller.
    auto *strip = Gtk::make_managed<Gtk::ScrolledWindow>();
    strip->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    strip->set_propagate_natural_width(true);
    strip->set_propagate_natural_height(true);
    strip->set_child(VmnuPageSource);
    append(*strip);

    showBuffer(m_buffer);
    m_scroll.set_hexpand(true);
    m_scroll.set_vexpand(true);
    m_area.set_child(m_scroll);

    // While long work runs, a label and a bar stand over the editor and take its clicks.
    lblProgrss.set_name("lblProgrss");
    PBColorHTMLTags.set_name("PBColorHTMLTags");
    m_progress.set_name("progressCover");
    m_progress.append(lblProgrss);
    m_progress.append(PBColorHTMLTags);
    m_progress.set_valign(Gtk::Align::FILL);
    m_progress.set_halign(Gtk::Align::FILL);
    lblProgrss.set_margin_top(48);
    lblProgrss.set_margin_start(24);
    lblProgrss.set_margin_end(24);
    PBColorHTMLTags.set_margin_start(24);
    PBColorHTMLTags.set_margin_end(24);
    auto cover = Gtk::CssProvider::create();
    cover->load_from_data("#progressCover { background-color: #8080ff; } #lblProgrss { color: black; font-size: 12pt; }");
    m_progress.get_style_context()->add_provider(cover, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    lblProgrss.get_style_context()->add_provider(cover, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    m_progress.set_visible(false);
    m_area.add_overlay(m_progress);
    m_area.set_hexpand(true);
    append(m_area);
}

PageSourceTab::~PageSourceTab()
{
    m_slices.disconnect();
}

void PageSourceTab::showBuffer(const Glib::RefPtr<Gtk::TextBuffer> &buffer)
{
    // A text of megabytes goes into a new editor rather than into the shown one: putting
    // it into a shown editor has the whole text announced to assistive technologies at once
    // (and laid out again), which holds the window up for a tenth of a second and more.
    auto *editor = Gtk::make_managed<Gtk::TextView>(buffer);
    editor->set_name("RTBPageSource");
    editor->set_monospace(true);
    editor->set_wrap_mode(Gtk::WrapMode::NONE);
    editor->set_left_margin(4);
    gtk_accessible_update_property(GTK_ACCESSIBLE(editor->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Page source", -1);
    // The chosen text and tag colours are meant for a white page, whatever the desktop's
    // theme: a dark theme's base would leave black text on near-black.
    static const Glib::RefPtr<Gtk::CssProvider> paper = [] {
        auto css = Gtk::CssProvider::create();
        css->load_from_data("textview, textview text { background-color: white; color: black; }");
        return css;
    }();
    editor->get_style_context()->add_provider(paper, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // While long work runs the editor takes no keys. (Making it unfocusable instead costs a
    // shown text of megabytes a fifth of a second.)
    auto keys = Gtk::EventControllerKey::create();
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys->signal_key_pressed().connect([this](guint, guint, Gdk::ModifierType) { return bool(m_work); }, false);
    editor->add_controller(keys);
    const bool hadFocus = RTBPageSource && RTBPageSource->has_focus();
    m_scroll.set_child(*editor); // the old editor goes, and its text with it
    RTBPageSource = editor;
    m_buffer = buffer;
    if (hadFocus)
        editor->grab_focus();
}

Glib::RefPtr<Gtk::TextTag> PageSourceTab::colourTag(uint32_t rgb)
{
    auto &tag = m_colours[rgb];
    if (!tag) {
        char name[16];
        std::snprintf(name, sizeof name, "#%06X", rgb & 0xFFFFFF);
        tag = Gtk::TextTag::create(name);
        tag->property_foreground() = name;
        m_tags->add(tag);
    }
    return tag;
}

std::vector<TextRun> PageSourceTab::Runs() const
{
    std::vector<TextRun> runs;
    Gtk::TextIter at = m_buffer->begin();
    const Gtk::TextIter end = m_buffer->end();
    while (at != end) {
        Gtk::TextIter next = at;
        next.forward_to_tag_toggle({});
        // The colour that shows: the tag of highest priority.
        int best = -1;
        TextRun run;
        for (const auto &tag : at.get_tags())
            for (const auto &[rgb, known] : m_colours)
                if (known == tag && tag->get_priority() > best) {
                    best = tag->get_priority();
                    run.coloured = true;
                    run.colour = rgb;
                }
        if (at.has_tag(m_softBreak)) { // the editor's own line break: no part of the text
            at = next;
            continue;
        }
        run.text = m_buffer->get_text(at, next, true);
        if (!runs.empty() && runs.back().coloured == run.coloured && runs.back().colour == run.colour)
            runs.back().text += run.text;
        else
            runs.push_back(std::move(run));
        at = next;
    }
    return runs;
}

void PageSourceTab::SetRuns(const std::vector<TextRun> &runs)
{
    auto buffer = Gtk::TextBuffer::create(m_tags);
    buffer->set_enable_undo(false);
    for (const TextRun &run : runs) {
        const std::string text = editorText(run.text); // a file's NULs cannot go in
        if (run.coloured)
            buffer->insert_with_tag(buffer->end(), text, colourTag(run.colour));
        else
            buffer->insert(buffer->end(), text);
    }
    std::vector<int> breaks;
    insertSoftBreaks(buffer, breaks, LongLineBreaks(buffer->get_text(true).raw(), {}, LongLine, LongLinePiece));
    buffer->set_enable_undo(true);
    buffer->place_cursor(buffer->begin());
    // The text this one replaces goes a piece at a time.
    const Glib::RefPtr<Gtk::TextBuffer> old = m_buffer;
    old->set_enable_undo(false);
    showBuffer(buffer);
    Glib::signal_idle().connect([old] { return !emptied(old, std::chrono::steady_clock::now() + SliceTime); }, WorkPriority);
}

void PageSourceTab::PageSourceCommand(int command)
{
    if (m_work && command != 6)
        return; // the strip is greyed meanwhile; a menu key that comes anyway does nothing
    auto clipboard = RTBPageSource->get_clipboard();
    switch (command) {
    case 1: open(); break;
    case 2: save(true, nullptr); break;
    case 3: print(); break;
    case 4: find(); break;
    case 5: erase(); break;
    case 6: GetPageSource(); break;
    case 7: upload(); break;
    case 8: ColorCodeTags(); break;
    case 9:
        if (m_buffer->get_has_selection())
            m_buffer->cut_clipboard(clipboard, true);
        break;
    case 10:
        if (m_buffer->get_has_selection())
            m_buffer->copy_clipboard(clipboard);
        break;
    case 11: m_buffer->paste_clipboard(clipboard); break;
    case 12: m_buffer->select_range(m_buffer->begin(), m_buffer->end()); break;
    default: break;
    }
}

void PageSourceTab::beginWork(std::unique_ptr<Work> work, const std::string &caption)
{
    m_slices.disconnect();
    if (m_work && m_work->kind == Work::Kind::Pass && m_work->hidden && m_work->target != m_buffer)
        showBuffer(m_work->target); // a pass cut short: its text comes back, coloured as far as it got
    m_work = std::move(work);
    ++m_generation;
    lblProgrss.set_text(caption);
    PBColorHTMLTags.set_fraction(0);
    m_progressShown = {};
    m_progress.set_visible(true);
    // The editor under the cover is not drawn: it would cost every frame of the work.
    m_scroll.set_opacity(0);
    // The cover takes the clicks and the editor's key guard its keys. (Greying the editor
    // out instead would restyle, and so lay out again, all its text.)
    if (RTBPageSource->has_focus())
        VmnuPageSourceMenuItem[5].grab_focus();
    for (int i = 0; i < 8; ++i)
        VmnuPageSourceMenuItem[i].set_sensitive(i == 5);
    m_buffer->set_enable_undo(false); // what the program puts in is not undone piece by piece
}

void PageSourceTab::showProgress(double fraction)
{
    // Every change of the bar is a frame of the whole window: ten a second are enough to
    // see it move, and leave the rest of the time to the work.
    const auto now = std::chrono::steady_clock::now();
    if (now - m_progressShown < ProgressEvery)
        return;
    m_progressShown = now;
    PBColorHTMLTags.set_fraction(fraction);
}

void PageSourceTab::endWork()
{
    m_slices.disconnect();
    m_work.reset();
    m_buffer->set_enable_undo(true);
    m_progress.set_visible(false);
    m_scroll.set_opacity(1);
    for (Gtk::Button &button : VmnuPageSourceMenuItem)
        button.set_sensitive(true);
}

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
            fetching->kind = Work::Kind::Fill;
            fetching->colour = ::State().AutoColorCode;
            fetching->font = colourTag(rgbOf(::State().FontColor));
            fetching->font->set_priority(int(m_tags->get_size()) - 1);
            if (fetching->colour) {
                PlayCue(CueCategory::PageSource, "/colorCode.wav");
                fetching->tag = colourTag(rgbOf(::State().TagColor));
                fetching->tag->set_priority(int(m_tags->get_size()) - 1);
            }
            fetching->characters.emplace(fetching->text);
            LongLineBreaks(fetching->text, {}, LongLine, LongLinePiece, &fetching->cuts);
            fetching->target = Gtk::TextBuffer::create(m_tags);
            fetching->target->set_enable_undo(false);
            m_slices = Glib::signal_idle().connect(sigc::mem_fun(*this, &PageSourceTab::workSlice), WorkPriority);
        });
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
        work.target->insert_with_tag(work.target->end(), work.text.data() + work.inserted, work.text.data() + to, work.font);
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

std::string PageSourceTab::Text() const
{
    std::string text;
    std::vector<int> breaks;
    readText(m_buffer->begin(), m_buffer->end(), text, breaks);
    return text;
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

int PageSourceTab::Find(const std::string &text, int start)
{
    if (text.empty())
        return -1;
    const auto flags = Gtk::TextSearchFlags::CASE_INSENSITIVE | Gtk::TextSearchFlags::VISIBLE_ONLY;
    const Gtk::TextIter from = m_buffer->get_iter_at_offset(std::max(0, start));
    Gtk::TextIter matchStart, matchEnd;
    bool found = from.forward_search(text, flags, matchStart, matchEnd);
    // GTK searches line by line, so a match that runs across one of the editor's own line
    // breaks is looked for around each break before the match found.
    const int reach = 3 * int(g_utf8_strlen(text.c_str(), gssize(text.size()))) + 4;
    Glib::RefPtr<Gtk::TextBuffer> window;
    Gtk::TextIter soft = from;
    while (soft.forward_to_tag_toggle(m_softBreak) && (!found || soft < matchEnd)) {
        if (!soft.starts_tag(m_softBreak))
            continue;
        // The text on either side of the break, within its own two lines, joined up.
        Gtk::TextIter before = soft, lineStart = soft, after = soft, lineEnd = soft;
        before.backward_chars(reach);
        lineStart.set_line_offset(0);
        before = std::max({before, lineStart, from});
        after.forward_char();
        lineEnd = after;
        if (!lineEnd.ends_line())
            lineEnd.forward_to_line_end();
        after.forward_chars(reach);
        after = std::min(after, lineEnd);
        Gtk::TextIter breakEnd = soft;
        breakEnd.forward_char();
        const Glib::ustring left = m_buffer->get_text(before, soft, false);
        if (!window)
            window = Gtk::TextBuffer::create();
        window->set_text(left + m_buffer->get_text(breakEnd, after, false));
        const int joint = int(left.size());
        Gtk::TextIter look = window->begin(), s, e;
        while (look.forward_search(text, Gtk::TextSearchFlags::CASE_INSENSITIVE, s, e) && s.get_offset() < joint) {
            if (e.get_offset() > joint) {
                const int at = before.get_offset() + s.get_offset();
                if (!found || at < matchStart.get_offset()) {
                    matchStart = m_buffer->get_iter_at_offset(at);
                    matchEnd = m_buffer->get_iter_at_offset(before.get_offset() + e.get_offset() + 1);
                    found = true;
                }
                break;
            }
            look = s;
            look.forward_char();
        }
    }
    if (!found)
        return -1;
    m_buffer->select_range(matchStart, matchEnd);
    RTBPageSource->scroll_to(matchStart, 0.1);
    return matchStart.get_offset();
}

void PageSourceTab::open()
{
    std::weak_ptr<char> alive = m_life.Token();
    ShowOpenFileDialog(m_window, "Find File to Open", {{"All Files", "*"}}, [this, alive](std::optional<std::string> path) {
        if (!path || alive.expired() || m_work)
            return;
        struct stat info {};
        std::optional<std::string> bytes;
        std::string why;
        if (stat(path->c_str(), &info) != 0)
            why = std::strerror(errno);
        else if (!S_ISREG(info.st_mode))
            why = "It is not a file.";
        else if (size_t(info.st_size) > LargestFile)
            why = "It is larger than 256 MB.";
        else if (!(bytes = ReadSmallFile(*path, LargestFile)))
            why = "It could not be read.";
        if (!bytes) {
            ShowMessage(&m_window, "The file " + *path + " could not be opened.\n" + why, "Open File");
            return;
        }
        if (LooksLikeRtf(*bytes))
            SetRuns(ReadRtf(*bytes));
        else
            SetRuns({{std::move(*bytes), false, 0}});
        if (containsNoCase(*path, ".HTM"))
            ColorCodeTags();
    });
}

bool PageSourceTab::saveTo(const std::string &path)
{
    const std::string bytes = containsNoCase(path, ".RTF") ? WriteRtf(Runs()) : Text();
    if (const std::optional<std::string> failure = WriteWholeFile(path, bytes)) {
        ShowMessage(&m_window, "The file " + path + " could not be saved.\n" + *failure, "Save File");
        return false;
    }
    return true;
}

void PageSourceTab::save(bool withHtmlFilter, std::function<void()> saved)
{
    const FileFilters filters = withHtmlFilter ? SaveFilters : FileFilters(SaveFilters.begin(), SaveFilters.begin() + 2);
    std::weak_ptr<char> alive = m_life.Token();
    ShowSaveFileDialog(m_window, "Save File As...", filters, [this, alive, saved](std::optional<std::string> path) {
        if (!path || alive.expired() || m_work)
            return; // cancelled: nothing is lost, the text stays
        if (saveTo(*path) && saved)
            saved();
    });
}

void PageSourceTab::print()
{
    std::weak_ptr<char> alive = m_life.Token();
    PrintRichText(&m_window, Runs(), [this, alive](const std::string &failure) {
        if (!failure.empty() && !alive.expired())
            ShowMessage(&m_window, "The text could not be printed.\n" + failure, "Print");
    });
}

void PageSourceTab::find()
{
    std::weak_ptr<char> alive = m_life.Token();
    // The prompt's own selection takes the desktop's primary selection, and the editor
    // gives its selection up with it: it is put back when nothing is found.
    Gtk::TextIter start, end;
    m_buffer->get_selection_bounds(start, end);
    const int before[] = {start.get_offset(), end.get_offset()};
    AskText(&m_window, "Find a string", "Enter a string to search for:", LastFindText, [this, alive, before](std::optional<std::string> answer) {
        if (alive.expired() || m_work)
            return;
        const auto keepSelection = [this, &before] {
            m_buffer->select_range(m_buffer->get_iter_at_offset(before[0]), m_buffer->get_iter_at_offset(before[1]));
        };
        if (!answer || answer->empty()) {
            keepSelection(); // nothing to look for: the text and the search stay as they are
            return;
        }
        if (upper(*answer) != upper(LastFindText))
            FindPosition = 0;
        if (Find(*answer, FindPosition) < 0) {
            keepSelection();
            return;
        }
        Gtk::TextIter start, end;
        m_buffer->get_selection_bounds(start, end);
        FindPosition = end.get_offset();
        LastFindText = m_buffer->get_text(start, end, false);
    });
}

void PageSourceTab::erase()
{
    std::weak_ptr<char> alive = m_life.Token();
    AskYesNoCancel(&m_window, "Would you like to save your work before clearing?", "Clear all text", [this, alive](Answer answer) {
        if (alive.expired() || m_work || answer == Answer::Cancel)
            return;
        auto clear = [this] {
            PlayCue(CueCategory::PageSource, "/eraseCode.wav");
            m_buffer->set_text("");
        };
        if (answer == Answer::No)
            clear();
        else
            save(false, clear);
    });
}

void PageSourceTab::upload()
{
    PlayCue(CueCategory::PageSource, "/seeCodeBrowser.wav");
    std::weak_ptr<char> alive = m_life.Token();
    m_page.SetBodyInnerHtml(Text(), [this, alive](bool ok) {
        if (!ok && !alive.expired())
            ShowMessage(&m_window, "The page has no body to take the source.", "Upload Source");
    });
}
