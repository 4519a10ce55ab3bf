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

namespace {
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
}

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

std::string PageSourceTab::Text() const
{
    std::string text;
    std::vector<int> breaks;
    readText(m_buffer->begin(), m_buffer->end(), text, breaks);
    return text;
}
