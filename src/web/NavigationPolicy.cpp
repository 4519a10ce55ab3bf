// Where a view may go and what a page may open: the policy's decisions, and the view's
// engine handlers that apply them.
#include "NavigationPolicy.h"
#include "HtmlView.h"

#include "CertificateError.h"
#include "core/downloads/DownloadName.h"
#include "core/downloads/FileTypeTable.h"
#include "core/settings/modDefenitions.h"
#include "core/text/SiteAddress.h"
#include "core/text/TypedAddress.h"
#include <gtk/gtk.h>

void NavigationPolicy::NoteInput()
{
    ++m_inputSerial;
    m_lastInputUs = g_get_monotonic_time();
}

bool NavigationPolicy::recentInput() const
{
    // A click's navigation may come a little later than the press (a script's short timer).
    return m_inputSerial > 0 && g_get_monotonic_time() - m_lastInputUs < InputGestureUs;
}

bool NavigationPolicy::NoteNavigation(const std::string &uri, WebKitNavigationAction *action)
{
    const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
    const bool programLoad = !m_programLoad.empty() && (uri == m_programLoad || uri == m_programLoad + "/");
    if (programLoad)
        m_programLoad.clear();
    // The engine's gesture is the gesture of any page that holds the view's document: an
    // opener's click counts for the window it opened. Only the user's own press in this view
    // makes the page's navigation the user's.
    const bool gesture = webkit_navigation_action_is_redirect(action)
        ? m_lastGesture
        : ((webkit_navigation_action_is_user_gesture(action) && recentInput()) || programLoad
           || type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD || type == WEBKIT_NAVIGATION_TYPE_RELOAD);
    m_lastGesture = gesture;
    if (m_gestures.size() > 64)
        m_gestures.clear();
    m_gestures[uri] = gesture;
    return gesture;
}

bool NavigationPolicy::GestureFor(const std::string &uri)
{
    const auto found = m_gestures.find(uri);
    if (found == m_gestures.end())
        return false;
    const bool gesture = found->second;
    m_gestures.erase(found);
    return gesture;
}

NavigationPolicy::Load NavigationPolicy::ForLoad(const std::string &uri) const
{
    const std::string scheme = UriScheme(uri);
    if (scheme != "http" && scheme != "https")
        return Load::Go;
    if (m_offline)
        return Load::Offline;
    return IsRestrictedPort(uri) ? Load::RestrictedPort : Load::Go;
}

std::vector<GObjectRef<WebKitPolicyDecision>> NavigationPolicy::Release()
{
    m_holding = false;
    std::vector<GObjectRef<WebKitPolicyDecision>> held;
    held.swap(m_held);
    return held;
}

void NavigationPolicy::PageOnScreen(const std::string &uri, bool newDocument)
{
    if (newDocument && uri != m_page)
        m_gate->newPage();
    m_page = uri;
}

bool NavigationPolicy::WindowGesture(bool engineGesture)
{
    const bool gesture = engineGesture && recentInput() && m_inputSerial != m_inputSerialUsed;
    if (gesture)
        m_inputSerialUsed = m_inputSerial;
    return gesture;
}

NavigationPolicy::Window NavigationPolicy::ForWindow(const std::string &uri, bool userGesture)
{
    const bool blank = uri.empty() || uri == "about:blank";
    if (!blank && !IsAllowedPageAddress(uri))
        return Window::NotWebAddress;
    if (!::State().PopUpPrompt)
        return Window::SameWindow; // no prompt, and no gate: what replaces the page asks nothing
    return m_gate->admit(m_page, userGesture) ? Window::Ask : Window::Refused;
}

NavigationPolicy::Queue NavigationPolicy::ForQueue(const std::string &uri, bool userInitiated)
{
    // Only web addresses are queued: the list fetches nothing else.
    if (!::State().DownloadQueue || !IsAllowedPageAddress(uri) || !MatchesFileType(uri))
        return Queue::NotQueued;
    if (!userInitiated && !m_gate->admit(m_page, false))
        return Queue::Refused;
    return Queue::Ask;
}

bool NavigationPolicy::AdmitDownload(bool userGesture)
{
    return userGesture || m_gate->admit(m_page, false);
}

bool NavigationPolicy::QueuesFile(const std::string &uri, const std::string &suggestedName) const
{
    return ::State().DownloadQueue && IsAllowedPageAddress(uri) && IsQueuedFileType(uri, suggestedName);
}

std::function<void()> NavigationPolicy::SilencePage() const
{
    std::weak_ptr<RequestGate> gate = m_gate;
    return [gate, page = m_page] {
        if (auto open = gate.lock())
            open->silence(page);
    };
}

gboolean HtmlView::onDecidePolicy(WebKitWebView *, WebKitPolicyDecision *decision, WebKitPolicyDecisionType type,
                                  gpointer data)
{
    auto *self = static_cast<HtmlView *>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // A file the view cannot show, or one the server sends as an attachment, becomes a
        // download; the window holds it until the user answers (see FileDownload).
        auto *response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        bool attachment = false;
        if (SoupMessageHeaders *headers = webkit_uri_response_get_http_headers(webkit_response_policy_decision_get_response(response))) {
            char *disposition = nullptr;
            if (soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) {
                attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
                g_free(disposition);
            }
        }
        if (attachment || !webkit_response_policy_decision_is_mime_type_supported(response)) {
            webkit_policy_decision_download(decision);
            return TRUE;
        }
        return FALSE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE; // new windows go through create
    if (self->m_policy.Holding()) {
        // A window waiting for the user's answer loads nothing yet.
        self->m_policy.Keep(decision);
        return TRUE;
    }
    self->decideNavigation(decision);
    return TRUE;
}

void HtmlView::HoldNavigations()
{
    m_policy.Hold();
}

void HtmlView::ReleaseNavigations(bool go)
{
    for (const auto &decision : m_policy.Release()) {
        if (go)
            decideNavigation(decision.get());
        else
            webkit_policy_decision_ignore(decision.get());
    }
}

void HtmlView::decideNavigation(WebKitPolicyDecision *decision)
{
    WebKitNavigationAction *action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest *request = webkit_navigation_action_get_request(action);
    const std::string uri = webkit_uri_request_get_uri(request);
    const std::string scheme = UriScheme(uri);
    if (!m_untrusted.proceedAddress.empty() && uri == m_untrusted.proceedAddress) {
        // The link of our page about an untrusted certificate, and only when clicked.
        webkit_policy_decision_ignore(decision);
        if (webkit_navigation_action_is_user_gesture(action))
            goOnDespiteCertificate();
        return;
    }
    m_pendingUri = uri;
    const bool gesture = m_policy.NoteNavigation(uri, action);
    switch (m_policy.ForLoad(uri)) {
    case NavigationPolicy::Load::Offline:
        webkit_policy_decision_ignore(decision);
        m_failed = true; // never "Document complete." for it
        Notice.emit("Offline: " + uri + " was not loaded.");
        LoadFailed.emit(uri, std::string());
        return;
    case NavigationPolicy::Load::RestrictedPort: {
        webkit_policy_decision_ignore(decision);
        m_failed = true;
        const std::string reason = "web browsers do not connect to this port, which is kept for other services";
        LoadFailed.emit(uri, reason);
        showErrorPage(FailedLoadPage(uri, reason), uri);
        return;
    }
    case NavigationPolicy::Load::Go:
        break;
    }
    if (scheme == "https" && webkit_web_view_get_network_session(m_view)) {
        // The engine would let this site's untrusted certificate through for an exception
        // made in the other session: asked here first, before anything is sent.
        const auto other = ExceptionOfAnotherSession(webkit_web_view_get_network_session(m_view), HostOf(uri));
        if (other) {
            webkit_policy_decision_ignore(decision);
            onTlsErrors(m_view, const_cast<gchar *>(uri.c_str()), other->first, other->second, this);
            return;
        }
    }
    if (!webkit_navigation_action_is_redirect(action)) {
        bool cancel = false;
        BeforeNavigate2.emit(uri, gesture, cancel);
        if (cancel) {
            webkit_policy_decision_ignore(decision);
            return;
        }
    }
    webkit_policy_decision_use(decision);
}

GtkWidget *HtmlView::onCreate(WebKitWebView *, WebKitNavigationAction *action, gpointer data)
{
    auto *self = static_cast<HtmlView *>(data);
    WebKitURIRequest *request = webkit_navigation_action_get_request(action);
    const char *uri = webkit_uri_request_get_uri(request);
    const bool gesture = self->m_policy.WindowGesture(webkit_navigation_action_is_user_gesture(action));
    WebKitWebView *target = self->NewWindow2.emit(uri ? uri : "", gesture);
    return target ? GTK_WIDGET(target) : nullptr;
}
