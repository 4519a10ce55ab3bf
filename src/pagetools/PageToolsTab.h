// The Page Tools tab: the page's links, images, elements or META tags in a list, and a
// preview of the entry chosen. The listings run in the program's own script world over the
// page's live document; the preview opens only web addresses the page chose, or shows an
// element's markup as plain text.
#pragma once

#include "web/HtmlView.h"
#include "core/text/MarkupSnapshot.h"

#include <array>
#include <functional>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/listview.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/singleselection.h>
#include <gtkmm/stringlist.h>
#include <sigc++/signal.h>
#include <string>

class PageToolsTab : public Gtk::Box {
public:
    // pageView: the window's page; status: tells the status bar.
    PageToolsTab(HtmlView &pageView, std::function<void(const std::string &)> status);

    // 1 links, 2 images, 3 all elements, 4 META elements.
    void PageToolsCommand(int command);
    // What choosing an entry does: preview it.
    void PreviewSelected();
    // The entries of the list, as shown.
    size_t EntryCount() const { return m_entries->get_n_items(); }
    std::string Entry(size_t index) const;
    void Select(size_t index);

    Gtk::Box VmnuPageInfo{Gtk::Orientation::VERTICAL, 6};
    std::array<Gtk::Button, 4> VmnuPageToolsMenuItem;
    HtmlView WB2;
    Gtk::ListView lstLinks;
    PageToolValues lstValues;

    // A listing has filled the list (or found nothing to list).
    sigc::signal<void(int command)> ListingFinished;
    // The preview shows what PreviewSelected asked for (a page loaded, or the markup in).
    sigc::signal<void()> PreviewShown;

private:
    void runListing(int command, bool marking);
    void showListing(int command, JSCValue *result, const std::string &nonce);
    void fillList(int command, std::vector<std::string> entries);

    HtmlView &m_pageView;
    std::function<void(const std::string &)> m_status;
    Glib::RefPtr<Gtk::StringList> m_entries = Gtk::StringList::create({});
    Glib::RefPtr<Gtk::SingleSelection> m_selection;
    Gtk::Paned m_panes{Gtk::Orientation::VERTICAL};
    Gtk::ScrolledWindow m_scroll;
    int m_listing = 0; // the listing under way, so an older answer is dropped
};
