// The web view of a browser window: WebKit's view behind the names the windows use
// (Navigate2, BeforeNavigate2, DocumentComplete ...). The view decides and signals; the
// window reacts.
#pragma once

#include "ui/Lifetime.h"
#include "FrameOrigins.h"
#include "NavigationPolicy.h"

#include <gtkmm/widget.h>
#include <functional>
#include <map>
#include <memory>
#include <sigc++/connection.h>
#include <sigc++/signal.h>
#include <string>
#include <vector>
#include <webkit/webkit.h>

class HtmlView {
public:
    // A view in the program's one network session (cookies, cache, TLS exceptions), or in
    // the private windows' session that keeps nothing on disk. A view related to another
    // shares its web process and session (the banner strip and its window's page).
    explicit HtmlView(HtmlView *related = nullptr, bool privateSession = false);
    ~HtmlView();
    HtmlView(const HtmlView &) = delete;
    HtmlView &operator=(const HtmlView &) = delete;

    Gtk::Widget &widget() { return *m_widget; }
    WebKitWebView *view() const { return m_view; }

    // Starts loading an address, a file path or "about:blank"; returns at once.
    void Navigate2(const std::string &address);
    // Loads an address a page asked for: the navigation counts as the page's, not the user's.
    void NavigateFromPage(const std::string &uri);
    void GoBack();
    void GoForward();
    void Stop();
    void Refresh();
    bool Busy() const;
    // The address of the document on screen (empty before anything came in); a load in
    // progress changes it only once the new document is in.
    std::string LocationURL() const;
    // The page's title, or its address when it has none.
    std::string LocationName() const;
    // Where the load in progress goes (the view's own address changes only once it is in).
    std::string PendingURL() const { return m_pendingUri; }
    // Text size 0 (smallest) to 4 (largest); 2 is the page's own size.
    void SetTextSize(int level);
    int TextSize() const { return m_textSize; }
    // The whole page's zoom (1.0 is the page's own size); the text size applies again at 1.0.
    void SetPageZoom(double zoom);
    double PageZoom() const { return m_pageZoom; }
    // Offline: every network load of a document is refused until switched back.
    void SetOffline(bool offline) { m_policy.SetOffline(offline); }
    bool Offline() const { return m_policy.Offline(); }
    // What this view's page may do and open (see NavigationPolicy).
    NavigationPolicy &Policy() { return m_policy; }
    const NavigationPolicy &Policy() const { return m_policy; }

    // The view of that engine view, while it lives.
    static HtmlView *ViewOf(WebKitWebView *view);
    // The engine's processes of every page view: each page's memory is bounded.
    static WebKitWebContext *Context();
    // The program's one network session.
    static WebKitNetworkSession *Session();
    // The private windows' session, in memory only, while any private window holds it.
    static std::shared_ptr<WebKitNetworkSession> PrivateSession();
    bool IsPrivate() const { return webkit_network_session_is_ephemeral(webkit_web_view_get_network_session(m_view)); }

    // The markup inside the document's first element (the second's when the first has
    // none), handed over in pieces of at most pieceChars UTF-16 units so that no single
    // answer holds the main loop up. begin gets the whole length (or -1: no document to
    // read, and nothing more comes); piece gets each piece in order, the last marked so. A
    // newer fetch ends an older one.
    void RootInnerHtmlInPieces(int pieceChars, std::function<void(long total)> begin,
                               std::function<void(const std::string &piece, bool last)> piece);
    // Replaces the body's markup with the text, given to the page as a value (never as
    // script); done(false) when the page has no body to take it (none, or a frameset).
    // Runs a function body in the program's own script world, where the page's script cannot
    // see or replace it; `done` gets the result (nothing when the call failed), only while
    // this view lives.
    void RunInOwnWorld(const char *body, std::function<void(JSCValue *result)> done)
    {
        callInOwnWorld(body, nullptr, std::move(done));
    }
    // The same with arguments, which the body sees as variables of their names (a
    // floating GVariant dictionary, taken).
    void RunInOwnWorld(const char *body, GVariant *arguments, std::function<void(JSCValue *result)> done)
    {
        callInOwnWorld(body, arguments, std::move(done));
    }
    void SetBodyInnerHtml(const std::string &text, std::function<void(bool ok)> done);
    // Shows the text as plain text in the body, in a preformatted block (its markup is not
    // read as markup); done(false) when there is no body yet.
    void SetBodyInnerText(const std::string &text, std::function<void(bool ok)> done);

    // Events, in the names the windows know them by.
    // A navigation of the main frame is about to start; set cancel to stop it.
    // userInitiated: typed, a menu command, or a click or key of the user's on the page.
    sigc::signal<void(const std::string &uri, bool userInitiated, bool &cancel)> BeforeNavigate2;
    // The page asks for a new window; return a view that takes the request, or nothing.
    sigc::signal<WebKitWebView *(const std::string &uri, bool userGesture)> NewWindow2;
    // The user chose "Open ... in New Window" in the page's menu (no slot: not offered).
    sigc::signal<void(const std::string &uri)> OpenInNewWindow;
    // Navigations wait, undecided, until released: a window the user has not yet agreed
    // to loads nothing. Released with go false they are refused.
    void HoldNavigations();
    void ReleaseNavigations(bool go);
    sigc::signal<void()> DownloadBegin;
    sigc::signal<void(const std::string &uri)> NavigateComplete2;
    // The document on screen has a new address of its own site without a load (the page
    // pushed or replaced a history entry, or went to a place in itself).
    sigc::signal<void(const std::string &uri)> AddressChange;
    sigc::signal<void()> DownloadComplete;
    sigc::signal<void(const std::string &uri)> DocumentComplete;
    // A load ended in an error (the status bar says so instead of "Document complete."); an
    // empty reason: the view has said why through Notice.
    sigc::signal<void(const std::string &uri, const std::string &reason)> LoadFailed;
    // A load stopped before anything replaced the page on screen (no content, cancelled).
    sigc::signal<void()> LoadEndedWithoutCommit;
    // The main frame's load went on to another address (a redirect).
    sigc::signal<void(const std::string &uri)> Redirected;
    sigc::signal<void()> ProgressChange;
    // The link under the mouse, or empty when it leaves a link.
    sigc::signal<void(const std::string &text)> StatusTextChange;
    // The engine has a file to save (a response the view cannot show, an attachment, a
    // link's download). The window must cancel the download or keep a reference and set
    // its destination later: nothing is written before that. userGesture: the user's own
    // click led to it.
    sigc::signal<void(WebKitDownload *download, const std::string &suggestedName, bool userGesture)> FileDownload;
    // Whether the navigation to this address was started by the user's gesture (asked once).
    bool GestureFor(const std::string &uri) { return m_policy.GestureFor(uri); }
    // Something the view refused or stopped, in words for the status bar.
    sigc::signal<void(const std::string &text)> Notice;
    sigc::signal<void()> TitleChange;
    sigc::signal<void(int secureLockIcon)> SetSecureLockIcon;
    sigc::signal<void()> WindowClosing;
    sigc::signal<void()> CommandStateChange;
    // The page asks for full screen (true) or leaves it (false); the window fills the screen
    // with the page, or comes back.
    sigc::signal<void(bool entering)> FullScreenChange;
    // Leaves the page's full screen (as Esc does).
    void LeaveFullScreen();
    // A site or proxy asks for a login; the window answers the request (now or later).
    sigc::signal<void(WebKitAuthenticationRequest *)> Authenticate;
    // The page's script shows an alert, a confirmation, a question for a text, or asks
    // before the page is left; the window answers the dialog (keeping a reference while it
    // asks) and closes it. origin: as for PermissionRequest. No slot: answered no at once.
    sigc::signal<void(WebKitScriptDialog *, const std::string &origin)> ScriptDialog;
    // The page's script asks to print the page (the engine's own dialog is not shown).
    sigc::signal<void(const std::string &origin)> PrintRequest;
    // The user sends the view elsewhere (an address, Back, Forward, Reload, Stop): what the
    // page has open goes first.
    sigc::signal<void()> UserNavigates;
    // The page wants a permission; the window answers the request (now or later). origin:
    // the site of the frame that asks ("http://host:port"), or empty when it cannot be told
    // (the window refuses those).
    sigc::signal<void(WebKitPermissionRequest *, const std::string &origin)> PermissionRequest;

private:
    void connectEngineSignals();
    void connectPageRequests();
    static gboolean onDecidePolicy(WebKitWebView *, WebKitPolicyDecision *, WebKitPolicyDecisionType, gpointer self);
    void decideNavigation(WebKitPolicyDecision *decision);
    // Runs a function body in the program's own script world; done gets its value (null
    // when it failed or the view went meanwhile it is not called).
    void callInOwnWorld(const char *body, GVariant *arguments, std::function<void(JSCValue *value)> done);
    void requestPiece(int fetch, int pieceChars, std::function<void(const std::string &, bool)> piece);
    static gboolean onContextMenu(WebKitWebView *, WebKitContextMenu *, WebKitHitTestResult *, gpointer self);
    static void onLoadChanged(WebKitWebView *, WebKitLoadEvent, gpointer self);
    static gboolean onLoadFailed(WebKitWebView *, WebKitLoadEvent, gchar *uri, GError *, gpointer self);
    static GtkWidget *onCreate(WebKitWebView *, WebKitNavigationAction *, gpointer self);
    static void onWebProcessTerminated(WebKitWebView *, WebKitWebProcessTerminationReason, gpointer self);
    static gboolean onTlsErrors(WebKitWebView *, gchar *uri, GTlsCertificate *, GTlsCertificateFlags, gpointer self);
    void showCertificatePage(bool strictTransport);
    void goOnDespiteCertificate();
    void showErrorPage(const std::string &page, const std::string &uri);
    static std::string FailedLoadPage(const std::string &address, const std::string &reason);
    void reportSecurity();
    bool untrustedWithoutException();
    // Requests named after the frame's site that asks (see FrameOrigins).
    void onPermissionRequest(WebKitPermissionRequest *request);
    bool onScriptDialog(WebKitScriptDialog *dialog);
    std::string activeUri() const; // the engine's: where the latest load goes
    void onActiveUriChanged();

    std::shared_ptr<WebKitNetworkSession> m_privateSession;
    WebKitWebView *m_view = nullptr;
    Gtk::Widget *m_widget = nullptr;
    NavigationPolicy m_policy;
    int m_fetch = 0; // the latest markup fetch
    bool m_failed = false;
    bool m_committed = false;
    bool m_stopRequested = false; // the user's Stop, until the load it stopped has ended
    bool m_errorPagePending = false; // our page about a failed load comes next: no events of its own
    bool m_inErrorPage = false;
    std::string m_pendingUri; // where the latest navigation goes
    std::string m_documentUri; // the document on screen
    std::string m_hoverLink;
    FrameOrigins m_origins; // which frame's site asks, for permissions, dialogs and prints
    int m_textSize = 2;
    double m_pageZoom = 1.0;
    std::string m_stoppedUri; // the page whose web process ended, for its Reload
    LifeGuard m_life; // for answers that come later
    // The site whose certificate is not trusted, while its page says so.
    struct {
        std::string uri;
        GTlsCertificate *certificate = nullptr;
        GTlsCertificateFlags errors = GTlsCertificateFlags(0);
        std::string proceedAddress; // the page's "go on" link: secret, one per page
    } m_untrusted;
};
