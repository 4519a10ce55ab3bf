#include "frmTabs.h"
#include "PageCommands.h"

#include "core/desktop/AppPath.h"
#include "BrowserSession.h"
#include "core/settings/BuildSetting.h"
#include "downloads/DownloadManagerTab.h"
#include "core/desktop/Favorites.h"
#include "favorites/frmFavorites.h"
#include "accessories/frmSplash.h"
#include "source/PageSourceTab.h"
#include "pagetools/PageToolsTab.h"
#include "popups/frmNewWindow.h"
#include "PageCommandHelper.h"
#include "core/desktop/CommandLine.h"
#include "core/history/History.h"
#include "core/history/HistoryService.h"
#include "HistoryWindow.h"
#include "LoginDialog.h"
#include "core/settings/SettingsStore.h"
#include "ui/SoundCues.h"
#include "core/text/Text.h"
#include "core/settings/Twips.h"
#include "core/text/SiteAddress.h"
#include "core/text/TypedAddress.h"
#include "core/settings/modDefenitions.h"
#include "core/settings/modSaveSettings.h"
#include "ui/AccessibleNames.h"
#include "ui/Lifetime.h"

#include <glibmm/main.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <random>

namespace {
const char *const TabCaptions[] = {" Web Browser", " Page Source", " Download Manager", " Page Tools"};

// The window's image list, by position from 1.
std::string imageListFile(int position)
{
    static const char *const names[] = {"DeleteAll", "HTML", "META", "Offline", "Online", "Print", "Secure", "NotSecure", "lt"};
    return DataPath() + "/Images/ImageList/" + names[position - 1] + ".svg";
}

void setAccessibleName(Gtk::Widget &widget, const std::string &name)
{
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

// A toolbar picture that acts as a button, named and told by its tooltip.
Gtk::Button &pictureButton(Gtk::Button &button, const char *name, const char *tip)
{
    button.set_name(name);
    button.set_tooltip_text(tip);
    button.set_has_frame(false);
    button.set_focus_on_click(false);
    button.set_valign(Gtk::Align::CENTER);
    setAccessibleName(button, tip);
    return button;
}
}

frmTabs::frmTabs(bool privateWindow, HtmlView *opener)
    : currentPage(*this, opener, privateWindow, [this](const std::string &text) { setStatus(text); })
{
    set_name("frmTabs");
    m_pageCommandHelper = std::make_unique<PageCommandHelper>(*this, WB.view());
    buildControls();
    buildMenus();
    buildKeys();
    connectViewEvents();
    // Opening sequence.
    ::State().ThemeSoundsPath = DataPath() + "/Themes/Sounds"; // with the other data, wherever that is installed
    // The start address at once (a blank page first would only delay it); the engine loads
    // it while the window draws its pictures and finds its place.
    // A private window starts empty, waiting for an address.
    if (opener) {
        m_awaitingAnswer = true;
        WB.HoldNavigations();
    } else if (!privateWindow) {
        txtURL.set_text(StartAddress(::State().CommandLineURL, BrowserSession::HomeAddress()));
        GoToAddress();
    }
    InitBrowserWindow();
    // The first keys go where they are meant: into the address bar of a blank window or of
    // the start page, otherwise to the page (never to the banner, the first control in the
    // window's order).
    if (!opener) {
        const std::string start = txtURL.get_text();
        const bool typing = start.empty() || start == "about:blank" || start == BrowserSession::StartPageAddress();
        auto once = std::make_shared<sigc::connection>();
        *once = signal_map().connect([this, typing, once] {
            once->disconnect();
            (typing ? static_cast<Gtk::Widget &>(txtURL) : WB.widget()).grab_focus();
        });
    }
    // The first banner comes once the page is in (or after FirstBannerDelayMs at the
    // latest): the page the user asked for is not kept waiting for an advertisement.
    auto runFirstBanner = [this] {
        if (m_bannerStarted)
            return;
        m_bannerStarted = true;
        m_firstBannerTimer.disconnect();
        BannerCycle();
        tmrBanner = Glib::signal_timeout().connect([this] { BannerCycle(); return true; }, 60000);
    };
    WB.DocumentComplete.connect([runFirstBanner](const std::string &) { runFirstBanner(); });
    m_firstBannerTimer = Glib::signal_timeout().connect([runFirstBanner] {
        runFirstBanner();
        return false;
    }, FirstBannerDelayMs);
}

frmTabs::~frmTabs()
{
    tmrBanner.disconnect();
    m_firstBannerTimer.disconnect();
    tmrRefresh.disconnect();
    m_placementTimer.disconnect();
    m_fullScreenNoticeTimer.disconnect();
    m_focusWatch.disconnect(); // the focus goes when the window's widgets go, after its members
    m_visitToRecord.disconnect();
}

void frmTabs::setPicture(Gtk::Button &button, const std::string &file)
{
    auto *picture = Gtk::make_managed<Gtk::Image>(file);
    picture->set_pixel_size(24);
    button.set_child(*picture);
}

void frmTabs::buildControls()
{
    auto *client = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    client->set_name("clientArea");
    set_child(*client);

    // The menu bar is made by buildMenus; it goes first.
    buildBanner();
    client->append(frmBanner);
    buildToolBar();
    buildToolTabs(buildPageTab());
    client->append(TB);
    client->append(buildStatusBar());

    // Never smaller than the window has always been; above that, the controls and the font decide.
    set_size_request(TwipsToPixels(MinimumWidth), TwipsToPixels(MinimumClientHeight));
}

void frmTabs::buildToolBar()
{
    // The toolbar of the Web Browser tab, left to right as it always was.
    frmToolBar.set_name("frmToolBar");
    frmToolBar.set_spacing(4);
    frmToolBar.set_margin(4);
    const struct {
        Gtk::Button *button;
        const char *name;
        const char *tip;
    } pictures[] = {
        {&picOnline, "picOnline", "Browser is currently OnLine"},
        {&picSecure, "picSecure", "This page is not Secure"},
        {&picBack, "picBack", "Go Back to the previous page"},
        {&picRefresh, "picRefresh", "Refresh the current page"},
        {&picStop, "picStop", "Stop loading the current page"},
        {&picForward, "picForward", "Go Forward"},
    };
    for (const auto &p : pictures)
        frmToolBar.append(pictureButton(*p.button, p.name, p.tip));
    setPicture(picOnline, imageListFile(5));
    setPicture(picSecure, imageListFile(8));
    txtURL.set_name("txtURL");
    txtURL.set_hexpand(true);
    txtURL.set_valign(Gtk::Align::CENTER);
    txtURL.set_input_purpose(Gtk::InputPurpose::URL);
    setAccessibleName(txtURL, "Address");
    frmToolBar.append(txtURL);
    frmToolBar.append(pictureButton(picGo, "picGo", "Go to the URL Specified"));


    txtURL.signal_activate().connect([this] { GoToAddress(); });
    picGo.signal_clicked().connect([this] { GoToAddress(); });
    picBack.signal_clicked().connect([this] { WB.GoBack(); });
    picForward.signal_clicked().connect([this] { WB.GoForward(); });
    picRefresh.signal_clicked().connect([this] { WB.Refresh(); });
    picStop.signal_clicked().connect([this] { WB.Stop(); });
    picOnline.signal_clicked().connect([this] { OfflineBrowsing(); });
    // Focusing the address bar selects its whole text, so typing replaces it.
    auto focus = Gtk::EventControllerFocus::create();
    focus->signal_enter().connect([this] {
        // Not over what the user typed since: keys may come before the idle turn.
        const Glib::ustring before = txtURL.get_text();
        Glib::signal_idle().connect_once([this, before] {
            if (txtURL.get_text() == before)
                txtURL.select_region(0, -1);
        });
    });
    txtURL.add_controller(focus);
    // Visited pages that match what is typed; one chosen opens at once.
    m_completion = std::make_unique<AddressCompletion>(
        txtURL, pageArea, HistoryService::Stored(), [this] { return addressBarHasFocus() && txtURL.get_text().raw() != m_shownAddress; },
        [this](const std::string &) { GoToAddress(); });
}

Gtk::Box &frmTabs::buildPageTab()
{
    auto *webBrowserTab = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    webBrowserTab->append(frmToolBar);
    webBrowserTab->append(currentPage.permissionBar);
    WB.widget().set_name("WB");
    setAccessibleName(WB.widget(), "Web page");
    pageArea.set_child(WB.widget());
    webBrowserTab->append(pageArea);
    m_fullScreenNotice.set_name("fullScreenNotice");
    m_fullScreenNotice.set_halign(Gtk::Align::CENTER);
    m_fullScreenNotice.set_valign(Gtk::Align::START);
    m_fullScreenNotice.set_margin_top(24);
    auto noticeLook = Gtk::CssProvider::create();
    noticeLook->load_from_data("label { padding: 10px 18px; border-radius: 8px; background-color: rgba(0, 0, 0, 0.8); color: white; }");
    m_fullScreenNotice.get_style_context()->add_provider(noticeLook, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    m_fullScreenNotice.set_can_target(false);
    m_fullScreenNotice.set_visible(false);
    pageArea.add_overlay(m_fullScreenNotice);
    webBrowserTab->append(currentPage.findBar);
    return *webBrowserTab;
}

void frmTabs::buildToolTabs(Gtk::Box &webBrowserTab)
{
    TB.set_name("TB");
    setAccessibleName(TB, "Tool tabs");
    TB.set_vexpand(true);
    TB.set_hexpand(true);
    for (int tab = 0; tab < 4; ++tab) {
        auto *caption = Gtk::make_managed<Gtk::Label>(TabCaptions[tab]);
        if (tab == 0) {
            TB.append_page(webBrowserTab, *caption);
            continue;
        }
        if (tab == 1) {
            pageSourceTab = Gtk::make_managed<PageSourceTab>(*this, WB);
            TB.append_page(*pageSourceTab, *caption);
            continue;
        }
        if (tab == 2) {
            m_downloadTab = Gtk::make_managed<DownloadManagerTab>([this]() -> DownloadEntries & { return downloads(); });
            m_downloadTab->Command.connect([this](int command) { DownloadManagerAction(command); });
            TB.append_page(*m_downloadTab, *caption);
            continue;
        }
        pageToolsTab = Gtk::make_managed<PageToolsTab>(WB, [this](const std::string &text) { setStatus(text); });
        TB.append_page(*pageToolsTab, *caption);
    }
    NameNotebookTabs(TB);
    TB.signal_switch_page().connect([this](Gtk::Widget *, guint) {
        if (get_visible())
            PlayCue(CueCategory::Tabs, "/tabSwitch.wav");
    });
}

Gtk::Box &frmTabs::buildStatusBar()
{
    SB.set_name("SB");
    SB.set_xalign(0);
    SB.set_ellipsize(Pango::EllipsizeMode::END);
    SB.set_margin_start(6);
    SB.set_margin_end(6);
    SB.set_margin_top(2);
    SB.set_margin_bottom(2);
    SB.set_single_line_mode(true);
    // Reached with Tab like every control, so that a screen reader can read it again.
    SB.set_selectable(true);
    gtk_accessible_update_property(GTK_ACCESSIBLE(SB.gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Status", -1);
    SB.set_hexpand(true);
    auto *statusBar = m_statusBar = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    statusBar->append(SB);
    if (WB.IsPrivate()) {
        privateMark.set_name("privateMark");
        privateMark.set_text("Private window: nothing is kept");
        privateMark.set_margin_end(6);
        statusBar->append(privateMark);
    }
    return *statusBar;
}

bool frmTabs::addressBarHasFocus() const
{
    // The entry's text field, inside it, is what has the focus.
    const Gtk::Widget *focus = get_focus();
    return focus && (focus == &txtURL || focus->is_ancestor(const_cast<Gtk::Entry &>(txtURL)));
}

void frmTabs::recordVisit(const std::string &uri)
{
    m_recordedAddress.clear();
    if (WB.IsPrivate() || !History::Recordable(uri, AppPath()) || !History::Recordable(uri, DataPath()))
        return;
    // Written once the page has had its turn, with the title it has by then. A history
    // that cannot be written costs the user nothing on screen; the History window says why.
    m_visitToRecord.disconnect();
    m_visitToRecord = Glib::signal_idle().connect([this, uri] {
        const std::string title = WB.LocationURL() == uri && webkit_web_view_get_title(WB.view()) ? webkit_web_view_get_title(WB.view()) : "";
        // On the history's own thread: a database another program holds, or a slow disk,
        // holds up nothing here.
        HistoryService::Stored().Post([uri, title](History &history) { history.Visit(uri, title); });
        m_recordedAddress = uri;
        return false;
    }, Glib::PRIORITY_LOW);
}

void frmTabs::fullScreen(bool entering)
{
    if (entering == m_fullScreen)
        return;
    m_fullScreen = entering;
    if (entering) {
        // Only the page: everything around it goes until the user leaves.
        m_shownBeforeFullScreen.clear();
        Gtk::Widget *around[] = {menuBar, &frmBanner, &frmToolBar, &currentPage.permissionBar, &currentPage.findBar, m_statusBar};
        for (Gtk::Widget *widget : around)
            if (widget) {
                m_shownBeforeFullScreen.emplace_back(widget, widget->get_visible());
                widget->set_visible(false);
            }
        TB.set_show_tabs(false);
        m_completion->Hide();
        fullscreen();
        m_fullScreenNotice.set_visible(true);
        m_fullScreenNoticeTimer.disconnect();
        m_fullScreenNoticeTimer = Glib::signal_timeout().connect([this] {
            m_fullScreenNotice.set_visible(false);
            return false;
        }, 4000);
        WB.widget().grab_focus(); // Esc reaches the window from the page
    } else {
        m_fullScreenNoticeTimer.disconnect();
        m_fullScreenNotice.set_visible(false);
        unfullscreen();
        for (const auto &[widget, shown] : m_shownBeforeFullScreen)
            widget->set_visible(shown);
        m_shownBeforeFullScreen.clear();
        TB.set_show_tabs(true);
    }
}

void frmTabs::showHistory()
{
    ShowHistory(*this, sigc::slot<void(const std::string &)>([this](const std::string &address) {
                    txtURL.set_text(address);
                    GoToAddress();
                    present();
                }));
}

void frmTabs::InitBrowserWindow()
{
    if (!::State().ToolBarOn) {
        frmToolBar.set_visible(false);
        if (auto a = action("mnuViewToolBarOn"))
            a->change_state(Glib::Variant<bool>::create(false));
    }
    applyLaunchPlacement();
    SetUpTheme(::State().ThemeIndex);
    TB.set_current_page(0);
    showTitle(false);
    ::State().CurrentPageTool = 0;
    // The engine hands the focus to a child of its own when Tab leaves the page's last
    // link (or Shift+Tab its first); from there it goes on to the window's next control.
    m_focusWatch = property_focus_widget().signal_changed().connect([this] {
        Gtk::Widget *focus = get_focus();
        Gtk::Widget *before = m_focusBefore;
        m_focusBefore = focus;
        m_menuFocus.Changed(focus, before, menuBar);
        for (HtmlView *view : {&WB, &WBBanner}) {
            Gtk::Widget &widget = view->widget();
            if (!focus || focus == &widget || !focus->is_ancestor(widget))
                continue;
            // Come from outside (Shift+Tab into a page with nothing to focus): the page is a
            // stop of its own. Come from the page: on to the next control.
            const bool entering = !before || (before != &widget && !before->is_ancestor(widget));
            Glib::signal_idle().connect_once(sigc::track_obj([this, &widget, entering] {
                Gtk::Widget *now = get_focus();
                if (!now || now == &widget || !now->is_ancestor(widget))
                    return;
                if (entering) {
                    widget.grab_focus();
                    return;
                }
                widget.set_can_focus(false);
                child_focus(m_tabBackward ? Gtk::DirectionType::TAB_BACKWARD : Gtk::DirectionType::TAB_FORWARD);
                widget.set_can_focus(true);
            }, *this)); // not after the window has gone
        }
    });
}

void frmTabs::showTitle(bool withPage)
{
    // The private mark stands before the page's part of the title, where no page can put it.
    std::string title = WB.IsPrivate() ? "Kestrova Vantorell (Private Window)" : "Kestrova Vantorell";
    const std::string name = withPage ? WB.LocationName() : std::string();
    if (!name.empty())
        title += " - " + name;
    set_title(title);
}

void frmTabs::SetUpTheme(int16_t theme)
{
    if (theme < 0 || theme > 2)
        theme = 0;
    setPicture(picBack, ThemeFile(theme, "Back"));
    setPicture(picRefresh, ThemeFile(theme, "Refresh"));
    setPicture(picStop, ThemeFile(theme, "Stop"));
    setPicture(picForward, ThemeFile(theme, "Forward"));
    setPicture(picGo, ThemeFile(theme, "Go"));
    // The background strip, tiled along the top band, over the band's dark grey.
    if (!m_themeCss) {
        m_themeCss = Gtk::CssProvider::create();
        frmBanner.get_style_context()->add_provider(m_themeCss, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    gchar *uri = g_filename_to_uri(ThemeFile(theme, "Background").c_str(), nullptr, nullptr);
    m_themeCss->load_from_data(std::string(".kv-banner-band { background-color: #404040; background-image: url('")
                               + (uri ? uri : "") + "'); background-repeat: repeat-x; background-position: left top; }");
    g_free(uri);
}

void frmTabs::setStatus(const std::string &t)
{
    m_loadStatus = t;
    SB.set_text(t);
}

void frmTabs::showAddress(const std::string &address)
{
    // What the user is typing is theirs: only text the program put there is replaced.
    const bool focused = addressBarHasFocus();
    if (focused && txtURL.get_text().raw() != m_shownAddress)
        return;
    m_shownAddress = address;
    // Setting the text again would drop the selection that Ctrl+L made, and the keys that
    // follow would go in front of the old address rather than over it.
    if (txtURL.get_text().raw() == address)
        return;
    int start = 0, end = 0;
    const bool wholeSelected = focused && txtURL.get_selection_bounds(start, end) && start == 0
        && end == int(txtURL.get_text().length());
    txtURL.set_text(address);
    if (wholeSelected)
        txtURL.select_region(0, -1);
}

void frmTabs::showPageOnScreen()
{
    if (!pageOnScreen().empty())
        showAddress(pageOnScreen());
}

void frmTabs::showSecureState(int secureLockIcon)
{
    setPicture(picSecure, imageListFile(secureLockIcon != 0 ? 7 : 8));
    const char *tip = secureLockIcon != 0 ? "This page is Secure" : "This page is not Secure";
    picSecure.set_tooltip_text(tip);
    setAccessibleName(picSecure, tip);
}

void frmTabs::GoToAddress()
{
    const std::string typed = txtURL.get_text();
    m_shownAddress = typed;
    const std::string folder = BrowserSession::instance().workingFolder();
    if (LooksLikeWords(typed) && !(!folder.empty() && IsFile(folder + "/" + text::Trimmed(typed)))) {
        const std::optional<std::string> search = SearchAddressFor(typed, ::State().SearchAddress);
        if (!search) {
            setStatus("\u201c" + text::Trimmed(typed) + "\u201d is not a valid address. (Searching from the address bar is off in Internet Options.)");
            return;
        }
        m_userTarget = *search;
        WB.Navigate2(m_userTarget);
        return;
    }
    m_userTarget = PageAddressFor(typed, folder);
    WB.Navigate2(m_userTarget);
}

void frmTabs::GoToMakerSite()
{
    WB.Navigate2(MakerSiteURL());
}

void frmTabs::GoHome()
{
    WB.Navigate2(BrowserSession::HomeAddress());
}

void frmTabs::OpenShortcut(const std::string &address)
{
    const std::optional<std::string> target = ShortcutTarget(address);
    if (!target) {
        setStatus(ShortcutRefusal(address));
        return;
    }
    m_userTarget = *target;
    WB.Navigate2(*target);
}

void frmTabs::OfflineBrowsing()
{
    const bool offline = !WB.Offline();
    WB.SetOffline(offline);
    if (auto a = action("mnuFileWorkOffline"))
        a->change_state(Glib::Variant<bool>::create(offline));
    setPicture(picOnline, imageListFile(offline ? 4 : 5));
    const char *tip = offline ? "Browser is currently OffLine" : "Browser is currently OnLine";
    picOnline.set_tooltip_text(tip);
    setAccessibleName(picOnline, tip);
    PlayCue(CueCategory::Other, offline ? "/goOffline.wav" : "/backOnline.wav");
}

bool frmTabs::on_close_request()
{
    if (!m_unloading)
        CloseBrowserWindow();
    return true; // unloaded by CloseBrowserWindow
}

void frmTabs::closingSteps()
{
    if (::State().RememberWindowPosition)
        recordWindowPosition();
    BrowserSession::instance().SaveSettingsAndList();
}

void frmTabs::CloseBrowserWindow()
{
    if (m_unloading)
        return;
    m_unloading = true;
    try {
        if (!m_awaitingAnswer) // a window never shown has no place or list of its own
            closingSteps();
    } catch (...) {
        std::_Exit(1); // a failure while closing ends the program at once
    }
    if (!m_awaitingAnswer) { // a window that showed: the Favorites window and the splash go with it
        frmFavorites::CloseIfOpen();
        frmSplash::CloseForBrowser();
    }
    currentPage.dialogs.UserNavigates(); // a dialog of the page goes with its window, answered no
    // What waits on the window (a chooser, a preview on its way) ends now, not only once
    // the window is destroyed a turn later.
    GuardOf(*this).End();
    tmrBanner.disconnect();
    m_firstBannerTimer.disconnect();
    tmrRefresh.disconnect();
    BrowserSession::instance().WindowClosed(this);
    set_visible(false);
    auto app = get_application();
    if (app)
        app->remove_window(*this);
    DeleteSoon(*this);
}
