// The windows a page asks for (the prompt, what the settings allow, pop-ups of the banner)
// and the banner above the page.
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
#include "ui/Lifetime.h"
#include <glibmm/main.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <random>

void frmTabs::buildBanner()
{
    frmBanner.set_name("frmBanner");
    frmBanner.set_hexpand(true);
    frmBanner.set_halign(Gtk::Align::FILL);
    frmBanner.get_style_context()->add_class("kv-banner-band");
    // The banner page shows through a strip of fixed size, centred in the top band.
    WBBanner.widget().set_name("WBBanner");
    gtk_accessible_update_property(GTK_ACCESSIBLE(WBBanner.widget().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Banner", -1);
    WBBanner.widget().set_size_request(TwipsToPixels(BannerWidth), TwipsToPixels(BannerHeight));
    WBBanner.widget().set_hexpand(true);
    WBBanner.widget().set_vexpand(false);
    WBBanner.widget().set_halign(Gtk::Align::CENTER);
    WBBanner.widget().set_margin_top(2);
    WBBanner.widget().set_margin_bottom(2);
    frmBanner.append(WBBanner.widget());
    WBBanner.NewWindow2.connect([this](const std::string &uri, bool) { return onBannerNewWindow(uri); });
}

void frmTabs::BannerCycle()
{
    if (!m_bannerCheck)
        m_bannerCheck = std::make_unique<BannerCheck>();
    m_bannerCheck->start(BuildSettingValue(BuildSetting::ReachabilityHost), [this](bool reachable) {
        if (reachable) {
            WBBanner.Navigate2(BuildSettingValue(BuildSetting::BannerPageURL));
            return;
        }
        static std::mt19937 generator{std::random_device{}()};
        const int n = std::uniform_int_distribution<int>(1, 2)(generator);
        WBBanner.Navigate2(DataPath() + "/Kestrova_Banner" + std::to_string(n) + ".html");
    });
}

WebKitWebView *frmTabs::onBannerNewWindow(const std::string &uri)
{
    // An advertisement's link opens in this window's main view, and only an http(s) one.
    if (IsAllowedPageAddress(uri)) {
        txtURL.set_text(uri);
        GoToAddress();
    } else {
        setStatus("A link of the banner was not opened: " + uri);
    }
    return nullptr;
}

WebKitWebView *frmTabs::onNewWindowRequest(const std::string &uri, bool userGesture)
{
    switch (WB.Policy().ForWindow(uri, userGesture)) {
    case NavigationPolicy::Window::NotWebAddress:
        setStatus("A pop-up window was not opened: " + uri);
        return nullptr;
    case NavigationPolicy::Window::SameWindow:
        // Pop-ups replace one another in this window, as the page's own navigation; posted
        // data is not sent again.
        if (!uri.empty() && uri != "about:blank")
            Glib::signal_idle().connect_once(m_life.Guard([this, uri] {
                if (!m_unloading)
                    WB.NavigateFromPage(uri);
            }));
        return nullptr;
    case NavigationPolicy::Window::Refused:
        setStatus(WB.Policy().RefusedText());
        return nullptr;
    case NavigationPolicy::Window::Ask:
        break;
    }
    // The page gets its window at once (its script may hold it), but the window stays
    // hidden and loads nothing until the user agrees.
    frmTabs *window = BrowserSession::instance().OpenWindow(this, isPrivate(), &WB);
    if (!window)
        return nullptr;
    askForNewWindow(window, uri == "about:blank" ? std::string() : uri);
    return window->WB.view();
}

void frmTabs::askForNewWindow(frmTabs *window, const std::string &requested)
{
    std::shared_ptr<void> token = WB.Policy().Prompt();
    auto silence = WB.Policy().SilencePage();
    std::weak_ptr<char> windowAlive = window->m_life.Token();
    frmNewWindow::Ask(*this, pageOnScreen(), requested, [token, silence, windowAlive, window](const frmNewWindow::Answer &answer) {
        if (answer.doNotAskAgain)
            silence();
        if (windowAlive.expired() || window->m_unloading)
            return; // the page closed it meanwhile
        if (!answer.openNew) {
            window->CloseBrowserWindow(); // the page's script keeps a closed window
            return;
        }
        window->m_awaitingAnswer = false;
        window->present();
        window->WB.ReleaseNavigations(true);
    });
}

void frmTabs::openInNewWindow(const std::string &uri)
{
    // The user's own choice in the page's menu: no question, but only a web address.
    if (!IsAllowedPageAddress(uri)) {
        setStatus("A link was not opened in a new window: " + uri);
        return;
    }
    if (frmTabs *window = BrowserSession::instance().OpenWindow(this, isPrivate())) {
        window->txtURL.set_text(uri);
        window->GoToAddress();
    }
}
