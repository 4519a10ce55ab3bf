// How the window follows its page: the view's events reach the address bar, the status bar,
// the caption, the permission bar, the page's dialogs and the download interception.
#include "frmTabs.h"

#include "BrowserSession.h"
#include "core/history/History.h"
#include "core/history/HistoryService.h"
#include "LoginDialog.h"
#include "source/PageSourceTab.h"
#include "core/text/SiteAddress.h"
#include "ui/SoundCues.h"
#include "core/settings/modDefenitions.h"

void frmTabs::connectViewEvents()
{
    connectStatusEvents();
    connectPageRequests();
    connectAddressEvents();
}

// What the status bar and the title say of the page.
void frmTabs::connectStatusEvents()
{
    // A link's address while the mouse is on it; what the page's load said before, after.
    WB.StatusTextChange.connect([this](const std::string &t) { SB.set_text(t.empty() ? m_loadStatus : t); });
    WB.Notice.connect([this](const std::string &t) { setStatus(t); });
    WB.DownloadBegin.connect([this] {
        const std::string loading = WB.PendingURL();
        setStatus("Downloading page..." + (loading.empty() ? std::string() : " " + loading + " "));
    });
    WB.ProgressChange.connect([this] {
        if (WB.Busy())
            setStatus(m_loadStatus + ".");
    });
    WB.DownloadComplete.connect([this] {
        setStatus("Document complete.");
        PlayCue(CueCategory::Other, "/websiteDone.wav");
    });
    WB.LoadFailed.connect([this](const std::string &uri, const std::string &reason) {
        if (!reason.empty())
            setStatus("Could not open " + uri + ": " + reason);
    });
    WB.TitleChange.connect([this] {
        // A title while nothing has come in: a page that opened this window wrote into its
        // first, blank document. That document is what is on screen, whatever was asked for.
        if (WB.LocationURL().empty() && pageOnScreen().empty()) {
            WB.Policy().PageOnScreen("about:blank", false);
            m_userTarget.clear();
            showAddress(pageOnScreen());
        }
        showTitle(true);
        if (!m_recordedAddress.empty() && m_recordedAddress == WB.LocationURL())
            HistoryService::Stored().Post([address = m_recordedAddress, title = WB.LocationName()](History &history) {
                history.SetTitle(address, title);
            });
    });
}

// What the page asks of the window: permissions, logins, windows, dialogs, downloads.
void frmTabs::connectPageRequests()
{
    WB.SetSecureLockIcon.connect([this](int icon) { showSecureState(icon); });
    WB.WindowClosing.connect([this] { CloseBrowserWindow(); });
    WB.FullScreenChange.connect([this](bool entering) { fullScreen(entering); });
    WB.PermissionRequest.connect([this](WebKitPermissionRequest *request, const std::string &origin) {
        currentPage.permissionBar.Ask(request, WB.LocationURL(), origin);
    });
    currentPage.permissionBar.Notice.connect([this](const std::string &t) { setStatus(t); });
    WB.DownloadBegin.connect([this] { currentPage.permissionBar.DenyAll(); }); // questions of the page that is left
    WB.Authenticate.connect([this](WebKitAuthenticationRequest *request) { AskLogin(*this, request, WB.IsPrivate()); });
    WB.NewWindow2.connect([this](const std::string &uri, bool gesture) { return onNewWindowRequest(uri, gesture); });
    WB.ScriptDialog.connect([this](WebKitScriptDialog *dialog, const std::string &origin) { currentPage.dialogs.Show(dialog, origin); });
    WB.PrintRequest.connect([this](const std::string &origin) { currentPage.dialogs.Print(origin); });
    WB.UserNavigates.connect([this] { currentPage.dialogs.UserNavigates(); });
    WB.OpenInNewWindow.connect([this](const std::string &uri) { openInNewWindow(uri); });
    WB.FileDownload.connect([this](WebKitDownload *download, const std::string &suggested, bool gesture) {
        onFileDownload(download, suggested, gesture);
    });
}

// Which address the bar shows, and which page counts as on screen.
void frmTabs::connectAddressEvents()
{
    WB.BeforeNavigate2.connect([this](const std::string &uri, bool userInitiated, bool &cancel) {
        if (InterceptDownload(uri, userInitiated)) {
            cancel = true;
            return;
        }
        // Typed addresses and the user's own clicks show at once; what a page starts by
        // itself shows once it is the page on screen (a page cannot dress itself up in
        // another address by starting a load that never comes).
        if (userInitiated || SameAddress(uri, m_userTarget)) {
            m_userTarget = uri;
            showAddress(uri);
        }
    });
    WB.Redirected.connect([this](const std::string &uri) {
        if (!m_userTarget.empty())
            m_userTarget = uri;
    });
    WB.NavigateComplete2.connect([this](const std::string &uri) {
        WB.Policy().PageOnScreen(uri, true);
        recordVisit(uri);
        showTitle(true); // a page without a title (a PDF, an image) is named by its address
        BrowserSession::instance().SessionChanged();
        applySiteZoom(uri);
        // A page an older load brings in does not replace what the user asked for since.
        if (!m_userTarget.empty() && !SameAddress(uri, m_userTarget))
            return;
        m_userTarget.clear();
        showAddress(uri);
    });
    WB.AddressChange.connect([this](const std::string &uri) {
        WB.Policy().PageOnScreen(uri, false);
        BrowserSession::instance().SessionChanged();
        // A load the user started is still on its way: its address stays until it is in.
        // Otherwise what the user asked for was a place in this document, and this is it.
        if (!m_userTarget.empty() && WB.Busy())
            return;
        m_userTarget.clear();
        showAddress(uri);
    });
    WB.LoadFailed.connect([this](const std::string &uri, const std::string &) {
        // The page of ours that says why stands for the address that failed, and the box shows
        // it: what the user typed or clicked stays there, to be mended or tried again. Offline,
        // nothing was loaded and the page before stays; only the user's own address stays.
        const bool usersOwn = SameAddress(uri, m_userTarget);
        if (WB.Offline() && !usersOwn)
            return;
        m_userTarget.clear();
        if (!WB.Offline())
            WB.Policy().PageOnScreen(uri, false);
        showAddress(uri);
    });
    WB.LoadEndedWithoutCommit.connect([this] {
        if (WB.Busy())
            return; // another load is still coming
        m_userTarget.clear();
        showPageOnScreen();
    });
    WB.DocumentComplete.connect([this](const std::string &) {
        set_cursor(Glib::RefPtr<Gdk::Cursor>());
        if (::State().AutoDownloadSource)
            pageSourceTab->GetPageSource();
    });
}
