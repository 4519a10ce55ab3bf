// The program's help in a window of its own: the contents, an index with a search box, and
// the topics in a web view. One help window serves the whole program; it takes input even
// while a modal dialog (the one that asked for help) is open.
#pragma once

#include "core/text/HelpContents.h"

#include <functional>
#include <gtkmm/listbox.h>
#include <gtkmm/notebook.h>
#include <gtkmm/paned.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/window.h>
#include <gtkmm/windowgroup.h>
#include <string>
#include <vector>
#include <webkit/webkit.h>

enum class HelpPlace { Contents, Index, Topic };

// Topics of the windows that have one of their own.
inline constexpr const char *SettingsDialogHelpTopic = "settings.html";

// Opens the help window (or brings it up) on its contents, its index (the search box takes
// the focus) or a topic ("keys.html", "favorites.html#add"). When the help is missing, the
// owner is told so and nothing else changes.
void ShowHelp(Gtk::Window *owner, HelpPlace place, const std::string &topic = {});

// F1 in the window opens the help at the topic `topic` names at that moment.
void AddHelpKey(Gtk::Window &window, std::function<std::string()> topic);

class HelpWindow : public Gtk::Window {
public:
    static HelpWindow *Instance();
    // The help's folder in an installation (pages, contents, screenshots).
    static std::string Folder();

    void ShowContents();
    void ShowIndex();
    void ShowTopic(const std::string &page);
    // The page the view shows, as "keys.html#part".
    std::string CurrentPage() const;
    WebKitWebView *view() const { return m_view; }

    Gtk::Notebook tabs;
    Gtk::ListBox contentsList;
    Gtk::SearchEntry search;
    Gtk::ListBox indexList;

private:
    friend void ShowHelp(Gtk::Window *, HelpPlace, const std::string &);
    explicit HelpWindow(HelpContents help);
    ~HelpWindow() override;
    void fillIndex();
    void markContents(const std::string &page);
    static gboolean onDecidePolicy(WebKitWebView *, WebKitPolicyDecision *, WebKitPolicyDecisionType, gpointer);
    static void onLoadChanged(WebKitWebView *, WebKitLoadEvent, gpointer);

    HelpContents m_help;
    std::vector<size_t> m_shownKeywords; // the index entry of each row of indexList
    Gtk::Paned m_panes{Gtk::Orientation::HORIZONTAL};
    WebKitWebView *m_view = nullptr;
    Glib::RefPtr<Gtk::WindowGroup> m_group;
    std::string m_folderUri; // "file:///.../Help/"
    bool m_marking = false;
};
