#include "PageSourceTab.h"

#include "AppPath.h"
#include "CommonDialogs.h"
#include "MessageBox.h"
#include "SoundCues.h"
#include "WholeFile.h"
#include "modDefenitions.h"
#include "modPrintTextBox.h"

#include <chrono>
#include <cstring>
#include <gdkmm/clipboard.h>
#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>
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
constexpr int FetchPieceChars = 1 << 19;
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
}

struct PageSourceTab::Work {
    enum class Kind { Fetch, Fill, Pass } kind;
    std::string text;         // fetched, or the editor's text for a pass
    long expected = 0;        // UTF-16 units a fetch announced
    long arrived = 0;         // and how many have come
    size_t inserted = 0;      // bytes of text in the editor (fill)
    bool colour = false;      // colour the tags as the text goes in
    TagScanner scanner;
    std::optional<TagSpan> waiting; // a tag that reaches past the text put in so far
    bool scanned = false;     // the scanner has nothing more
    std::optional<CharacterCounter> characters;
    Glib::RefPtr<Gtk::TextTag> font, tag;
    Glib::RefPtr<Gtk::TextBuffer> target; // where the text goes, or is coloured
    Glib::RefPtr<Gtk::TextBuffer> old;    // the text a fill replaces, emptied before it goes
    int copied = -1;                      // a pass: characters copied into target so far
};

PageSourceTab::PageSourceTab(Gtk::Window &window, HtmlView &page)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8)
    , m_window(window)
    , m_page(page)
    , m_tags(Gtk::TextTagTable::create())
    , m_buffer(Gtk::TextBuffer::create(m_tags))
{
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
    buffer->set_enable_undo(true);
    buffer->place_cursor(buffer->begin());
    showBuffer(buffer);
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
    m_work = std::move(work);
    lblProgrss.set_text(caption);
    PBColorHTMLTags.set_fraction(0);
    m_progress.set_visible(true);
    // The cover takes the clicks; the keys cannot reach an editor that takes no focus.
    // (Greying the editor out instead would restyle, and so lay out again, all its text.)
    if (RTBPageSource->has_focus())
        VmnuPageSourceMenuItem[5].grab_focus();
    RTBPageSource->set_focusable(false);
    for (int i = 0; i < 8; ++i)
        VmnuPageSourceMenuItem[i].set_sensitive(i == 5);
    m_buffer->set_enable_undo(false); // what the program puts in is not undone piece by piece
}

void PageSourceTab::endWork()
{
    m_slices.disconnect();
    m_work.reset();
    m_buffer->set_enable_undo(true);
    m_progress.set_visible(false);
    RTBPageSource->set_focusable(true);
    for (Gtk::Button &button : VmnuPageSourceMenuItem)
        button.set_sensitive(true);
}

void PageSourceTab::GetPageSource()
{
    PlayCue(CueCategory::PageSource, "/getSource.wav");
    auto work = std::make_unique<Work>();
    work->kind = Work::Kind::Fetch;
    beginWork(std::move(work), "Now Getting the HTML Source...");
    Work *fetching = m_work.get();
    std::weak_ptr<bool> alive = m_alive;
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
                PBColorHTMLTags.set_fraction(std::min(1.0, double(fetching->arrived) / double(fetching->expected)) / 2);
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
            fetching->target = Gtk::TextBuffer::create(m_tags);
            fetching->target->set_enable_undo(false);
            // Behind the cover an empty editor stands in; the old text, shown nowhere now,
            // is emptied in slices.
            fetching->old = m_buffer;
            fetching->old->set_enable_undo(false);
            showBuffer(Gtk::TextBuffer::create(m_tags));
            RTBPageSource->set_focusable(false);
            m_slices = Glib::signal_idle().connect(sigc::mem_fun(*this, &PageSourceTab::workSlice), Glib::PRIORITY_DEFAULT_IDLE);
        });
}

void PageSourceTab::ColorCodeTags()
{
    if (m_work)
        return;
    PlayCue(CueCategory::PageSource, "/colorCode.wav");
    auto work = std::make_unique<Work>();
    work->kind = Work::Kind::Pass;
    work->text = m_buffer->get_text(true);
    work->colour = true;
    work->tag = colourTag(rgbOf(::State().TagColor));
    work->tag->set_priority(int(m_tags->get_size()) - 1);
    // Coloured in a copy nobody sees, laid out once when it is shown.
    work->target = Gtk::TextBuffer::create(m_tags);
    work->target->set_enable_undo(false);
    work->copied = 0;
    beginWork(std::move(work), "Now ColorCoding HTML Source...");
    m_work->characters.emplace(m_work->text);
    m_slices = Glib::signal_idle().connect(sigc::mem_fun(*this, &PageSourceTab::workSlice), Glib::PRIORITY_DEFAULT_IDLE);
}

void PageSourceTab::applyTag(Work &work, TagSpan span)
{
    const int from = int(work.characters->at(span.start));
    const int to = int(work.characters->at(span.start + span.length));
    work.target->apply_tag(work.tag, work.target->get_iter_at_offset(from), work.target->get_iter_at_offset(to));
}

void PageSourceTab::colourUpTo(Work &work, size_t end)
{
    // Tags wholly inside the text put in so far; one that reaches further waits for the rest.
    while (true) {
        if (work.waiting) {
            if (work.waiting->start + work.waiting->length > end)
                return;
            applyTag(work, *work.waiting);
            work.waiting.reset();
        }
        if (work.scanned)
            return;
        const TagScanner::Step step = work.scanner.step(work.text);
        if (step == TagScanner::Step::Stop)
            work.scanned = true;
        else if (step == TagScanner::Step::Tag)
            work.waiting = work.scanner.range();
        else if (work.scanner.scanPosition() >= end)
            return;
    }
}

void PageSourceTab::fillSlice(Work &work)
{
    const size_t end = sliceEnd(work.text, work.inserted);
    work.target->insert_with_tag(work.target->end(), work.text.data() + work.inserted, work.text.data() + end, work.font);
    work.inserted = end;
    if (work.colour)
        colourUpTo(work, end);
}

bool PageSourceTab::workSlice()
{
    if (!m_work)
        return false;
    Work &work = *m_work;
    const auto until = std::chrono::steady_clock::now() + SliceTime;
    bool finished = false;
    if (work.kind == Work::Kind::Fill && work.old) {
        // The old text goes first, a piece at a time: freeing megabytes of text and
        // colours at once would hold the window up.
        while (work.old->get_char_count() > 0 && std::chrono::steady_clock::now() < until) {
            Gtk::TextIter end = work.old->end();
            work.old->erase(work.old->get_iter_at_offset(std::max(0, end.get_offset() - 262144)), end);
        }
        if (work.old->get_char_count() == 0)
            work.old.reset();
    } else if (work.kind == Work::Kind::Fill) {
        // Into an editor nobody sees yet: as much as the slice's time allows.
        do
            fillSlice(work);
        while (work.inserted < work.text.size() && std::chrono::steady_clock::now() < until);
        finished = work.inserted >= work.text.size();
        PBColorHTMLTags.set_fraction(0.5 + 0.5 * double(work.inserted) / double(std::max<size_t>(1, work.text.size())));
    } else if (work.copied >= 0 && work.copied < m_buffer->get_char_count()) {
        // The text with its colours, into the copy.
        while (work.copied < m_buffer->get_char_count() && std::chrono::steady_clock::now() < until) {
            const int next = std::min(m_buffer->get_char_count(), work.copied + 262144);
            work.target->insert(work.target->end(), m_buffer->get_iter_at_offset(work.copied), m_buffer->get_iter_at_offset(next));
            work.copied = next;
        }
    } else {
        // The scan goes on a few thousand bytes at a time until the slice's time is up.
        size_t end = work.scanner.scanPosition();
        do {
            end = std::min(work.text.size(), end + 4096);
            colourUpTo(work, end);
        } while (!(work.scanned && !work.waiting) && std::chrono::steady_clock::now() < until);
        finished = work.scanned && !work.waiting;
        PBColorHTMLTags.set_fraction(double(work.scanner.scanPosition()) / double(std::max<size_t>(1, work.text.size())));
    }
    if (!finished)
        return true;
    const bool filled = work.kind == Work::Kind::Fill;
    const bool coloured = work.colour;
    if (work.target != m_buffer) {
        work.target->set_enable_undo(true);
        showBuffer(work.target);
    }
    endWork();
    Gtk::TextIter start = m_buffer->begin();
    if (!filled && m_buffer->get_char_count() > 0)
        start.forward_char();
    m_buffer->place_cursor(start);
    if (filled)
        PageSourceFilled.emit();
    if (coloured)
        ColorCodingFinished.emit();
    return false;
}

int PageSourceTab::Find(const std::string &text, int start)
{
    if (text.empty())
        return -1;
    Gtk::TextIter from = m_buffer->get_iter_at_offset(std::max(0, start)), matchStart, matchEnd;
    if (!from.forward_search(text, Gtk::TextSearchFlags::CASE_INSENSITIVE, matchStart, matchEnd))
        return -1;
    m_buffer->select_range(matchStart, matchEnd);
    RTBPageSource->scroll_to(matchStart, 0.1);
    return matchStart.get_offset();
}

void PageSourceTab::open()
{
    std::weak_ptr<bool> alive = m_alive;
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
    const std::string bytes = containsNoCase(path, ".RTF") ? WriteRtf(Runs()) : std::string(m_buffer->get_text(true));
    if (const std::optional<std::string> failure = WriteWholeFile(path, bytes)) {
        ShowMessage(&m_window, "The file " + path + " could not be saved.\n" + *failure, "Save File");
        return false;
    }
    return true;
}

void PageSourceTab::save(bool withHtmlFilter, std::function<void()> saved)
{
    const FileFilters filters = withHtmlFilter ? SaveFilters : FileFilters(SaveFilters.begin(), SaveFilters.begin() + 2);
    std::weak_ptr<bool> alive = m_alive;
    ShowSaveFileDialog(m_window, "Save File As...", filters, [this, alive, saved](std::optional<std::string> path) {
        if (!path || alive.expired() || m_work)
            return; // cancelled: nothing is lost, the text stays
        if (saveTo(*path) && saved)
            saved();
    });
}

void PageSourceTab::print()
{
    std::weak_ptr<bool> alive = m_alive;
    PrintRichText(&m_window, Runs(), [this, alive](const std::string &failure) {
        if (!failure.empty() && !alive.expired())
            ShowMessage(&m_window, "The text could not be printed.\n" + failure, "Print");
    });
}

void PageSourceTab::find()
{
    std::weak_ptr<bool> alive = m_alive;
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
        LastFindText = m_buffer->get_text(start, end, true);
    });
}

void PageSourceTab::erase()
{
    std::weak_ptr<bool> alive = m_alive;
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
    std::weak_ptr<bool> alive = m_alive;
    m_page.SetBodyInnerHtml(m_buffer->get_text(true), [this, alive](bool ok) {
        if (!ok && !alive.expired())
            ShowMessage(&m_window, "The page has no body to take the source.", "Upload Source");
    });
}
