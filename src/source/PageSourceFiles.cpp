// The Page Source tab's commands on files and text: open, save, print, find, erase, and the
// text put back into the page.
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

using namespace pagesource;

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
        // Read on a worker thread and put in through the same slices as a fetched page, so
        // a file of many megabytes never holds the window up.
        auto work = std::make_unique<Work>();
        work->kind = Work::Kind::Fetch;
        beginWork(std::move(work), "Now Opening the File...");
        Work *opening = m_work.get();
        ReadSmallFileAsync(*path, LargestFile, [this, alive, opening, path = *path](FileRead read) {
            if (alive.expired() || m_work.get() != opening)
                return;
            if (!read.bytes) {
                endWork();
                ShowMessage(&m_window, "The file " + path + " could not be opened.\n" + read.why, "Open File");
                return;
            }
            const bool html = containsNoCase(path, ".HTM");
            if (LooksLikeRtf(*read.bytes)) {
                endWork();
                SetRuns(ReadRtf(*read.bytes));
                if (html)
                    ColorCodeTags();
                return;
            }
            opening->text = editorText(std::move(*read.bytes));
            startFill(*opening, html, false);
        });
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
    }, Answer::Cancel); // No clears without saving: Enter alone loses nothing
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
