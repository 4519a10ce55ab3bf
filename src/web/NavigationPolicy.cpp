// Where the view may go: the user's own navigations, a page's (only after the user's press
// in this view), held navigations, offline browsing, and the windows a page asks for.
#include "HtmlView.h"

#include "core/desktop/AppPath.h"
#include "CertificateError.h"
#include "core/text/SiteAddress.h"
#include "core/settings/SitePermissions.h"
#include "core/text/Text.h"
#include "core/text/TypedAddress.h"
#include <glibmm/main.h>
#include <glibmm/wrap.h>
#include <gtkmm/eventcontrollerlegacy.h>
#include <algorithm>
#include <map>
#include <gtk/gtk.h>
#include <random>

bool HtmlView::recentInput() const
{
    // A click's navigation may come a little later than the press (a script's short timer).
    return m_inputSerial > 0 && g_get_monotonic_time() - m_lastInputUs < InputGestureUs;
}

bool HtmlView::GestureFor(const std::string &uri)
{
    // Taken once: a later download of the same address by the page itself is the page's.
    const auto found = m_gestures.find(uri);
    if (found == m_gestures.end())
        return false;
    const bool gesture = found->second;
    m_gestures.erase(found);
    return gesture;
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
    if (self->m_holding) {
        // A window waiting for the user's answer loads nothing yet.
        self->m_held.push_back(WEBKIT_POLICY_DECISION(g_object_ref(decision)));
        return TRUE;
    }
    self->decideNavigation(decision);
    return TRUE;
}

void HtmlView::HoldNavigations()
{
    m_holding = true;
}

void HtmlView::ReleaseNavigations(bool go)
{
    m_holding = false;
    std::vector<WebKitPolicyDecision *> held;
    held.swap(m_held);
    for (WebKitPolicyDecision *decision : held) {
        if (go)
            decideNavigation(decision);
        else
            webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
    }
}

void HtmlView::decideNavigation(WebKitPolicyDecision *decision)
{
    HtmlView *self = this;
    WebKitNavigationAction *action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest *request = webkit_navigation_action_get_request(action);
    const std::string uri = webkit_uri_request_get_uri(request);
    const std::string scheme = UriScheme(uri);
    if (!self->m_untrusted.proceedAddress.empty() && uri == self->m_untrusted.proceedAddress) {
        // The link of our page about an untrusted certificate, and only when clicked.
        webkit_policy_decision_ignore(decision);
        if (webkit_navigation_action_is_user_gesture(action))
            self->goOnDespiteCertificate();
        return;
    }
    self->m_pendingUri = uri;
    // Who started it, for a download it may become (a redirect goes with its start).
    // Typed addresses, menu commands, Back, Forward and Reload are the user's own too.
    const WebKitNavigationType navigationType = webkit_navigation_action_get_navigation_type(action);
    const bool programLoad = !self->m_programLoad.empty() && (uri == self->m_programLoad || uri == self->m_programLoad + "/");
    if (programLoad)
        self->m_programLoad.clear();
    // The engine's gesture is the gesture of any page that holds the view's document: an
    // opener's click counts for the window it opened. Only the user's own press in this view
    // makes the page's navigation the user's.
    const bool gesture = webkit_navigation_action_is_redirect(action)
        ? self->m_lastGesture
        : ((webkit_navigation_action_is_user_gesture(action) && self->recentInput()) || programLoad
           || navigationType == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD || navigationType == WEBKIT_NAVIGATION_TYPE_RELOAD);
    self->m_lastGesture = gesture;
    if (self->m_gestures.size() > 64)
        self->m_gestures.clear();
    self->m_gestures[uri] = gesture;
    if (self->m_offline && (scheme == "http" || scheme == "https")) {
        webkit_policy_decision_ignore(decision);
        self->m_failed = true; // never "Document complete." for it
        self->Notice.emit("Offline: " + uri + " was not loaded.");
        self->LoadFailed.emit(uri, std::string());
        return;
    }
    if ((scheme == "http" || scheme == "https") && IsRestrictedPort(uri)) {
        webkit_policy_decision_ignore(decision);
        self->m_failed = true;
        const std::string reason = "web browsers do not connect to this port, which is kept for other services";
        self->LoadFailed.emit(uri, reason);
        self->showErrorPage(FailedLoadPage(uri, reason), uri);
        return;
    }
    if (scheme == "https" && webkit_web_view_get_network_session(self->m_view)) {
        // The engine would let this site's untrusted certificate through for an exception
        // made in the other session: asked here first, before anything is sent.
        const auto other = ExceptionOfAnotherSession(webkit_web_view_get_network_session(self->m_view), HostOf(uri));
        if (other) {
            webkit_policy_decision_ignore(decision);
            onTlsErrors(self->m_view, const_cast<gchar *>(uri.c_str()), other->first, other->second, self);
            return;
        }
    }
    if (!webkit_navigation_action_is_redirect(action)) {
        const bool byUser = gesture;
        bool cancel = false;
        self->BeforeNavigate2.emit(uri, byUser, cancel);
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
    // One press of the user's gives a page one request with a gesture: the rest of a burst
    // from the same click count as the page's own.
    const bool gesture = webkit_navigation_action_is_user_gesture(action) && self->recentInput() && self->m_inputSerial != self->m_inputSerialUsed;
    if (gesture)
        self->m_inputSerialUsed = self->m_inputSerial;
    WebKitWebView *target = self->NewWindow2.emit(uri ? uri : "", gesture);
    return target ? GTK_WIDGET(target) : nullptr;
}
