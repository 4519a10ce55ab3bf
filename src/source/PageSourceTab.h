// The "Page Source" tab: an editor for the page's markup beside the strip of its eight
// commands (open, save, print, find, erase, get source, upload, colour code). Long work
// (fetching, filling, colouring) goes in slices from the main loop behind a progress bar:
// the window never stops answering.
#pragma once

#include "ui/Lifetime.h"
#include "web/HtmlView.h"
#include "core/text/Rtf.h"
#include "core/text/TagScanner.h"

#include <chrono>
#include <functional>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>
#include <map>
#include <memory>
#include <optional>
#include <sigc++/connection.h>

class PageSourceTab : public Gtk::Box {
public:
    PageSourceTab(Gtk::Window &window, HtmlView &page);
    ~PageSourceTab() override;

    // 1 Open, 2 Save, 3 Print, 4 Find, 5 Erase, 6 Get source, 7 Upload, 8 Colour code,
    // 9 Cut, 10 Copy, 11 Paste, 12 Select all; any other number does nothing. While text is
    // fetched or coloured only Get source (which starts again) is taken.
    void PageSourceCommand(int command);
    // Fetches the shown page's markup into the editor; stops quietly when there is none.
    void GetPageSource();
    // Paints every tag of the editor's text in the tag colour, scripts left alone.
    void ColorCodeTags();
    // Case-insensitive search from a character position; selects the match and returns its
    // position, or -1 leaving the selection as it was.
    int Find(const std::string &text, int start);
    // Fetching, filling or colouring is under way.
    bool Working() const { return bool(m_work); }
    // The editor's text, as saved and put back into the page.
    std::string Text() const;
    // The editor's text in runs of one colour.
    std::vector<TextRun> Runs() const;
    void SetRuns(const std::vector<TextRun> &runs);

    Gtk::Box VmnuPageSource{Gtk::Orientation::VERTICAL, 4};
    Gtk::Button VmnuPageSourceMenuItem[8];
    Gtk::TextView *RTBPageSource = nullptr; // a new one for each text that is put in whole
    Gtk::ProgressBar PBColorHTMLTags;
    Gtk::Label lblProgrss;

    int FindPosition = 0;
    std::string LastFindText;

    // The fetched markup is all in the editor.
    sigc::signal<void()> PageSourceFilled;
    // A colour-coding pass (or a fill that coloured as it went) has finished.
    sigc::signal<void()> ColorCodingFinished;

private:
    struct Work;
    void open();
    void save(bool withHtmlFilter, std::function<void()> saved);
    bool saveTo(const std::string &path);
    void print();
    void find();
    void erase();
    void upload();
    void beginWork(std::unique_ptr<Work> work, const std::string &caption);
    void endWork();
    void fetchSource();
    // The work's text into the editor: its tags coloured as it goes, and the rest in the
    // font colour (a fetched page's source) or in none (a file opened).
    void startFill(Work &work, bool colour, bool fontColour);
    // Runs a step of the work under way once the next frame is drawn.
    void afterNextFrame(void (PageSourceTab::*then)());
    void finishWork();
    void showProgress(double fraction);
    bool workSlice();
    void fillSlice(Work &work);
    // Puts more of the editor's own line breaks into a text that has those breaks: each
    // stands after that many characters of the text.
    void insertSoftBreaks(const Glib::RefPtr<Gtk::TextBuffer> &buffer, std::vector<int> &breaks, const std::vector<int> &added);
    // Appends the text from at up to to, which neither stands inside a run of the editor's
    // own line breaks, and where those breaks stand, counted as above from the text's start.
    void readText(Gtk::TextIter at, const Gtk::TextIter &to, std::string &text, std::vector<int> &breaks) const;
    // Colours the tags wholly inside the first end bytes of the work's text until the
    // time is up; true once nothing more there is left to colour.
    bool colourUpTo(Work &work, size_t end, std::chrono::steady_clock::time_point until);
    Glib::RefPtr<Gtk::TextTag> colourTag(uint32_t rgb);
    void showBuffer(const Glib::RefPtr<Gtk::TextBuffer> &buffer);

    Gtk::Window &m_window;
    HtmlView &m_page;
    Glib::RefPtr<Gtk::TextTagTable> m_tags; // the colours, shared by every text
    Glib::RefPtr<Gtk::TextBuffer> m_buffer;
    std::map<uint32_t, Glib::RefPtr<Gtk::TextTag>> m_colours;
    Glib::RefPtr<Gtk::TextTag> m_softBreak; // the editor's own line breaks, hidden
    Gtk::Overlay m_area;
    Gtk::ScrolledWindow m_scroll;
    Gtk::Box m_progress{Gtk::Orientation::VERTICAL, 8};
    std::unique_ptr<Work> m_work;
    unsigned m_generation = 0; // counts the pieces of work begun, so a late call finds its own
    sigc::connection m_slices;
    std::chrono::steady_clock::time_point m_progressShown;
    LifeGuard m_life;
};
