// A browser window: the page view with its toolbar, the tool tabs and the banner strip.
#pragma once

#include "web/BrowserWindows.h"
#include "ui/Lifetime.h"
#include "AddressCompletion.h"
#include "BannerCheck.h"
#include "core/downloads/DownloadEntry.h"
#include "BrowserPage.h"
#include "FindBar.h"
#include "web/HtmlView.h"
#include "MenuFocus.h"
#include "web/PageDialogs.h"
#include "PermissionBar.h"
#include "core/settings/RefreshCountdown.h"
#include "core/history/SessionFile.h"

#include <giomm/simpleaction.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/notebook.h>
#include <gtkmm/overlay.h>
#include <gtkmm/popovermenubar.h>
#include <memory>
#include <vector>
#include <optional>
#include <sigc++/connection.h>

struct DownloadOffer;

class frmTabs : public Gtk::ApplicationWindow, public BrowserWindow {
public:
    // Runs the opening sequence: layout, blank views, the start address, one banner step.
    // A private window keeps nothing: its session lives in memory only, and it records no
    // history, permissions or logins.
    // A window opened for a page's request (opener) shows that page and loads nothing else;
    // it stays hidden until the user agrees to it.
    explicit frmTabs(bool privateWindow = false, HtmlView *opener = nullptr);
    ~frmTabs() override;

    void GoToAddress();
    void GoToMakerSite() override;
    Gtk::Window &window() override { return *this; }
    HtmlView &page() override { return WB; }
    // Records the place, saves the settings and the first window's download list, then
    // unloads this window.
    void CloseBrowserWindow();

    void BannerCycle();
    void SetUpTheme(int16_t theme) override;
    void OfflineBrowsing();

    // Menu commands.
    enum EditKind { EditCut, EditCopy, EditPaste, EditSelectAll };
    void NewBlankWindow();
    void NewPrivateWindow();
    void NewWebSiteWindow();
    void NewCurrentPageWindow();
    void CtrlNCommand();
    void OpenCommand();
    void EditCommand(EditKind kind);
    void SetTextSize(int level);
    // Ctrl+plus, Ctrl+minus (steps > 0, < 0) and Ctrl+0 (0): kept per site for the run.
    void Zoom(int steps);
    void SelectTab(int tab);
    void ToggleToolBar();
    void StopAutomaticRefresh();
    void StartAutomaticRefresh(const std::string &entry, const RefreshCountdown &countdown);
    void CustomRefresh();
    void GoHome();
    // Opens the address of a favorite, or says in the status bar why it does not.
    void OpenShortcut(const std::string &address) override;
    const RefreshCountdown &refreshCountdown() const { return m_refresh; }
    const std::string &refreshEntry() const { return m_refreshEntry; }

    // The first window carries the stored download list (the Download Manager reads it).
    std::optional<DownloadEntries> downloadList;
    void SetDownloadList(const std::optional<DownloadEntries> &entries);
    // Queues a navigation to a listed file type instead (true: the navigation is stopped).
    bool InterceptDownload(const std::string &uri, bool userInitiated);
    // Offers the address for download now (the user asked: no gate).
    void DownloadNow(const std::string &uri);
    // The Download Manager's commands 1 to 4: download, add, delete, delete all.
    void DownloadManagerAction(int command);

    std::string statusText() const { return SB.get_text(); }
    bool isOffline() const { return WB.Offline(); }
    bool isPrivate() const { return WB.IsPrivate(); }
    bool isUnloading() const { return m_unloading; }
    // The page and the place, as the session file keeps them.
    SavedWindow SessionPlace() const;
    // Keeps the window's outer place and size in the settings' launch place.
    void RecordPosition() { recordWindowPosition(); }
    // Puts the window at that outer rectangle (or maximised), now or once it is framed.
    void PlaceAt(int x, int y, int width, int height, bool maximised);

    // Controls other parts of the program reach. The page the window shows, and its view.
    BrowserPage currentPage;
    HtmlView &WB = currentPage.view;
    HtmlView WBBanner{&WB}; // in the page's own web process
    class PageSourceTab *pageSourceTab = nullptr;
    class PageToolsTab *pageToolsTab = nullptr;
    Gtk::Entry txtURL;
    Gtk::Label SB;
    Gtk::Label privateMark; // at the end of the status bar of a private window
    Gtk::Notebook TB;
    Gtk::Box frmToolBar{Gtk::Orientation::HORIZONTAL};
    Gtk::Overlay pageArea; // the page, with the address bar's list of visited pages over it
    Gtk::Box frmBanner{Gtk::Orientation::HORIZONTAL};
    Gtk::PopoverMenuBar *menuBar = nullptr;
    Gtk::Button picOnline, picSecure, picBack, picRefresh, picStop, picForward, picGo;

    static constexpr double BannerWidth = 7215;
    static constexpr double BannerHeight = 975;
    static constexpr double MinimumWidth = 7620;
    static constexpr double MinimumClientHeight = 4000;
    static constexpr int FirstBannerDelayMs = 3000; // the longest the first banner waits for the page

protected:
    bool on_close_request() override;

private:
    void buildControls();
    void buildToolBar();
    Gtk::Box &buildPageTab();
    void buildToolTabs(Gtk::Box &webBrowserTab);
    Gtk::Box &buildStatusBar();
    void buildBanner();
    void buildMenus();
    void addMenuActions();
    void buildKeys();
    void watchTabKey();
    void connectViewEvents();
    void connectStatusEvents();
    void connectPageRequests();
    void connectAddressEvents();
    void InitBrowserWindow();
    void applyLaunchPlacement();
    void meetStoredPlace();
    // Maximised now, or once the window shows where the window system wants it so.
    void maximiseWhenShown();
    void recordWindowPosition();
    void closingSteps();
    void showSecureState(int secureLockIcon);
    void showAddress(const std::string &address);
    void showPageOnScreen();
    void setStatus(const std::string &text);
    void showTitle(bool withPage);
    bool addressBarHasFocus() const;
    void recordVisit(const std::string &uri);
    void showHistory();
    void fullScreen(bool entering);
    void savePage();
    void applySiteZoom(const std::string &uri);
    void setPicture(Gtk::Button &button, const std::string &file);
    bool onRefreshTick();
    WebKitWebView *onNewWindowRequest(const std::string &uri, bool userGesture);
    // The address of the page the view shows now.
    const std::string &pageOnScreen() const { return WB.Policy().Page(); }
    void askForNewWindow(frmTabs *window, const std::string &requested);
    void openInNewWindow(const std::string &uri);
    WebKitWebView *onBannerNewWindow(const std::string &uri);
    void onFileDownload(WebKitDownload *download, const std::string &suggested, bool userGesture);
    void askToQueue(const std::string &uri, bool userInitiated);
    void addDownloadEntry(const std::string &priority, const std::string &uri);
    DownloadEntries &downloads();
    DownloadOffer offerFor(const std::string &uri);
    Glib::RefPtr<Gio::SimpleAction> action(const char *name) const;

    class DownloadManagerTab *m_downloadTab = nullptr;
    LifeGuard m_life; // for answers that come later
    std::unique_ptr<BannerCheck> m_bannerCheck;
    std::unique_ptr<AddressCompletion> m_completion;
    std::string m_recordedAddress; // the page on screen, as the history has it
    Gtk::Box *m_statusBar = nullptr;
    Gtk::Label m_fullScreenNotice{"Press Esc to leave full screen"};
    sigc::connection m_fullScreenNoticeTimer;
    bool m_fullScreen = false;
    bool m_tabBackward = false; // the way the last Tab key went
    guint32 m_tabTime = 0;      // and when
    Gtk::Widget *m_tabFocus = nullptr; // where the focus was then (compared only)
    Gtk::Widget *m_focusBefore = nullptr; // compared only, never used
    sigc::connection m_focusWatch;
    MenuFocus m_menuFocus{*this};
    sigc::connection m_visitToRecord;
    std::vector<std::pair<Gtk::Widget *, bool>> m_shownBeforeFullScreen;
    std::unique_ptr<class PageCommandHelper> m_pageCommandHelper;
    sigc::connection tmrBanner;
    sigc::connection tmrRefresh;
    sigc::connection m_placementTimer;
    sigc::connection m_maximiseOnMap;
    sigc::connection m_firstBannerTimer;
    bool m_bannerStarted = false;
    RefreshCountdown m_refresh;
    std::string m_refreshEntry = "NotAutomaticly";
    std::string m_shownAddress;   // what the program last wrote into the address bar
    std::string m_userTarget;     // where the user's own navigation goes, until it is in
    std::string m_loadStatus;     // the status bar's text but for a link under the mouse
    bool m_unloading = false;
    bool m_awaitingAnswer = false; // a page's window the user has not agreed to yet
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;
        bool pending = false;
        bool maximise = false;
    } m_placement;
    Glib::RefPtr<Gtk::CssProvider> m_themeCss;
};
