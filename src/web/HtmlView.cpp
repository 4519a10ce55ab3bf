#include "HtmlView.h"

#include "core/AppPath.h"
#include "CertificateError.h"
#include "core/SiteAddress.h"
#include "core/SitePermissions.h"
#include "core/Text.h"

#include <glibmm/main.h>
#include <glibmm/wrap.h>
#include <gtkmm/eventcontrollerlegacy.h>
#include <algorithm>
#include <map>
#include <gtk/gtk.h>
#include <random>

namespace {
// Steps of the Text Size menu, from Mini to Large.
const double zoomSteps[] = {0.75, 0.875, 1.0, 1.15, 1.3};

bool hasScheme(const std::string &t)
{
    const size_t colon = t.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = t[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return false;
    }
    // "localhost:8080" is a host and port, not a scheme.
    const std::string rest = t.substr(colon + 1);
    return !(rest.size() && rest[0] >= '0' && rest[0] <= '9');
}

std::string schemeOf(const std::string &uri)
{
    const size_t colon = uri.find(':');
    return colon == std::string::npos ? std::string() : text::AsciiLower(uri.substr(0, colon));
}

std::map<WebKitWebView *, HtmlView *> &views()
{
    static std::map<WebKitWebView *, HtmlView *> all;
    return all;
}

}

HtmlView *HtmlView::ViewOf(WebKitWebView *view)
{
    const auto found = views().find(view);
    return found == views().end() ? nullptr : found->second;
}

HtmlView::HtmlView(HtmlView *related, bool privateSession)
{
    if (privateSession && !related)
        m_privateSession = PrivateSession();
    // Pages are drawn in software: a GL context in every web process costs some 50 MB a
    // window, and ordinary pages draw as fast without it.
    WebKitSettings *made = webkit_settings_new_with_settings("hardware-acceleration-policy",
                                                             WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
    m_view = related ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related->view(), "settings", made, nullptr))
                     : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", Context(), "network-session",
                                                                m_privateSession ? m_privateSession.get() : Session(), "settings", made, nullptr));
    g_object_unref(made);
    g_object_ref_sink(m_view);
    views()[m_view] = this;
    WebKitSettings *settings = webkit_web_view_get_settings(m_view);
    // A page's script may ask for a window without a click: the request comes to create,
    // where the window asks the user or refuses it.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    m_widget = Glib::wrap(GTK_WIDGET(m_view));
    gtk_widget_set_hexpand(GTK_WIDGET(m_view), TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(m_view), TRUE);

    // The user's own presses on the page, seen before the page gets them.
    auto input = Gtk::EventControllerLegacy::create();
    input->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    input->signal_event().connect([this](const Glib::RefPtr<const Gdk::Event> &event) {
        const Gdk::Event::Type type = event->get_event_type();
        if (type == Gdk::Event::Type::BUTTON_PRESS || type == Gdk::Event::Type::KEY_PRESS || type == Gdk::Event::Type::TOUCH_BEGIN) {
            ++m_inputSerial;
            m_lastInputUs = g_get_monotonic_time();
        }
        return false;
    }, false);
    m_widget->add_controller(input);

    g_signal_connect(m_view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(m_view, "create", G_CALLBACK(onCreate), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(onContextMenu), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
    g_signal_connect(m_view, "load-failed-with-tls-errors", G_CALLBACK(onTlsErrors), this);
    g_signal_connect(m_view, "permission-request", G_CALLBACK(+[](WebKitWebView *, WebKitPermissionRequest *request, gpointer self) -> gboolean {
                         static_cast<HtmlView *>(self)->onPermissionRequest(request);
                         return TRUE;
                     }), this);
    g_signal_connect(m_view, "script-dialog", G_CALLBACK(+[](WebKitWebView *, WebKitScriptDialog *dialog, gpointer self) -> gboolean {
                         return static_cast<HtmlView *>(self)->onScriptDialog(dialog);
                     }), this);
    g_signal_connect(m_view, "print", G_CALLBACK(+[](WebKitWebView *, WebKitPrintOperation *, gpointer data) -> gboolean {
                         // The page's print(): never the engine's own dialog, which would hold the
                         // window until it closes. The window decides, after the script goes on.
                         auto *self = static_cast<HtmlView *>(data);
                         if (self->PrintRequest.empty())
                             return TRUE;
                         self->m_origins.Await("print", [self](const std::string &origin) { self->PrintRequest.emit(origin); }, [] {});
                         return TRUE;
                     }), this);
    g_signal_connect(m_view, "user-message-received", G_CALLBACK(+[](WebKitWebView *, WebKitUserMessage *message, gpointer self) -> gboolean {
                         if (g_strcmp0(webkit_user_message_get_name(message), "kv-permission-origin") != 0)
                             return FALSE;
                         static_cast<HtmlView *>(self)->m_origins.Report(webkit_user_message_get_parameters(message));
                         return TRUE;
                     }), this);
    g_signal_connect(m_view, "authenticate", G_CALLBACK(+[](WebKitWebView *, WebKitAuthenticationRequest *request, gpointer self) -> gboolean {
                         auto *view = static_cast<HtmlView *>(self);
                         if (view->Authenticate.empty()) // a view nobody answers for (the banner) logs in nowhere
                             webkit_authentication_request_cancel(request);
                         else
                             view->Authenticate.emit(request);
                         return TRUE;
                     }), this);
    g_signal_connect(m_view, "enter-fullscreen", G_CALLBACK(+[](WebKitWebView *, gpointer self) -> gboolean {
                         auto *view = static_cast<HtmlView *>(self);
                         if (view->FullScreenChange.empty())
                             return TRUE; // no window to fill: refused
                         view->FullScreenChange.emit(true);
                         return TRUE;
                     }), this);
    g_signal_connect(m_view, "leave-fullscreen", G_CALLBACK(+[](WebKitWebView *, gpointer self) -> gboolean {
                         static_cast<HtmlView *>(self)->FullScreenChange.emit(false);
                         return TRUE;
                     }), this);
    g_signal_connect(m_view, "notify::estimated-load-progress",
                     G_CALLBACK(+[](GObject *, GParamSpec *, gpointer data) {
                         auto *self = static_cast<HtmlView *>(data);
                         if (!self->m_errorPagePending && !self->m_inErrorPage) // our own pages make no progress of the user's
                             self->ProgressChange.emit();
                     }), this);
    g_signal_connect(m_view, "notify::uri", G_CALLBACK(+[](GObject *, GParamSpec *, gpointer self) {
                         static_cast<HtmlView *>(self)->onActiveUriChanged();
                     }), this);
    g_signal_connect(m_view, "notify::title", G_CALLBACK(+[](GObject *, GParamSpec *, gpointer self) {
                         static_cast<HtmlView *>(self)->TitleChange.emit();
                     }), this);
    g_signal_connect(m_view, "close", G_CALLBACK(+[](WebKitWebView *, gpointer self) {
                         static_cast<HtmlView *>(self)->WindowClosing.emit();
                     }), this);
    g_signal_connect(m_view, "mouse-target-changed",
                     G_CALLBACK(+[](WebKitWebView *, WebKitHitTestResult *hit, guint, gpointer self) {
                         auto *view = static_cast<HtmlView *>(self);
                         const char *link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
                         const std::string now = link ? link : "";
                         if (now == view->m_hoverLink)
                             return; // told once per link, not per mouse move
                         view->m_hoverLink = now;
                         view->StatusTextChange.emit(now);
                     }), this);
    g_signal_connect(webkit_web_view_get_back_forward_list(m_view), "changed",
                     G_CALLBACK(+[](WebKitBackForwardList *, WebKitBackForwardListItem *, gpointer, gpointer self) {
                         static_cast<HtmlView *>(self)->CommandStateChange.emit();
                     }), this);
}

HtmlView::~HtmlView()
{
    views().erase(m_view);
    m_origins.DropAll(); // while the view is still there for what is dropped
    for (WebKitPolicyDecision *decision : m_held) {
        webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
    }
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(m_view), this);
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_object_unref(m_view);
    g_clear_object(&m_untrusted.certificate);
}

std::string HtmlView::AddressFor(const std::string &typedIn, const std::string &workingFolder)
{
    const std::string typed = text::Trimmed(typedIn);
    if (typed.empty())
        return "about:blank";
    if (typed[0] == '/' || (typed[0] == '.' && !workingFolder.empty())) {
        const std::string path = typed[0] == '/' ? typed : workingFolder + "/" + typed;
        gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        std::string out = uri ? uri : typed;
        g_free(uri);
        return out;
    }
    if (!workingFolder.empty() && !hasScheme(typed) && IsFile(workingFolder + "/" + typed))
        return AddressFor(workingFolder + "/" + typed);
    if (hasScheme(typed))
        return typed;
    return "http://" + typed;
}

bool HtmlView::IsAllowedPageAddress(const std::string &uri)
{
    const std::string scheme = schemeOf(uri);
    return scheme == "http" || scheme == "https";
}

void HtmlView::Navigate2(const std::string &address)
{
    UserNavigates.emit();
    m_programLoad = AddressFor(address);
    webkit_web_view_load_uri(m_view, m_programLoad.c_str());
}

void HtmlView::NavigateFromPage(const std::string &uri)
{
    webkit_web_view_load_uri(m_view, uri.c_str());
}

void HtmlView::GoBack()
{
    UserNavigates.emit();
    if (webkit_web_view_can_go_back(m_view))
        webkit_web_view_go_back(m_view);
}

void HtmlView::GoForward()
{
    UserNavigates.emit();
    if (webkit_web_view_can_go_forward(m_view))
        webkit_web_view_go_forward(m_view);
}

void HtmlView::Stop()
{
    UserNavigates.emit();
    m_stopRequested = Busy();
    webkit_web_view_stop_loading(m_view);
}

void HtmlView::Refresh()
{
    UserNavigates.emit();
    if (!m_stoppedUri.empty()) { // the page's process ended: load it anew
        const std::string uri = m_stoppedUri;
        m_stoppedUri.clear();
        webkit_web_view_load_uri(m_view, uri.c_str());
        return;
    }
    webkit_web_view_reload(m_view);
}

bool HtmlView::Busy() const
{
    return webkit_web_view_is_loading(m_view);
}

std::string HtmlView::LocationURL() const
{
    return m_documentUri;
}

void HtmlView::callInOwnWorld(const char *body, GVariant *arguments, std::function<void(JSCValue *)> done)
{
    struct Call {
        std::weak_ptr<char> alive;
        std::function<void(JSCValue *)> done;
    };
    auto *call = new Call{m_life.Token(), std::move(done)};
    // In a world of our own: the page's script cannot see or replace what runs here.
    webkit_web_view_call_async_javascript_function(
        m_view, body, -1, arguments, "kestrova-vantorell", nullptr, nullptr,
        [](GObject *source, GAsyncResult *result, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call *>(data));
            GError *error = nullptr;
            JSCValue *value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            g_clear_error(&error);
            if (!call->alive.expired())
                call->done(value);
            if (value)
                g_object_unref(value);
        },
        call);
}

void HtmlView::RootInnerHtmlInPieces(int pieceChars, std::function<void(long)> begin,
                                     std::function<void(const std::string &, bool)> piece)
{
    const int fetch = ++m_fetch;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "id", "i", fetch);
    callInOwnWorld(R"(
        const first = document.all[0];
        if (!first) return -1;
        let text = first.innerHTML;
        if (!text) {
            const second = document.all[1];
            if (!second) return -1;
            text = second.innerHTML || "";
        }
        globalThis.kvSource = {id: id, text: text, at: 0};
        return text.length;)",
                   g_variant_dict_end(&arguments), [this, fetch, pieceChars, begin, piece](JSCValue *value) {
                       if (fetch != m_fetch)
                           return; // a newer fetch took over
                       const long total = value && jsc_value_is_number(value) ? long(jsc_value_to_double(value)) : -1;
                       begin(total);
                       if (total >= 0)
                           requestPiece(fetch, pieceChars, piece);
                   });
}

void HtmlView::requestPiece(int fetch, int pieceChars, std::function<void(const std::string &, bool)> piece)
{
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "id", "i", fetch);
    g_variant_dict_insert(&arguments, "n", "i", pieceChars);
    // Pieces end between the halves of no surrogate pair.
    callInOwnWorld(R"(
        const f = globalThis.kvSource;
        if (!f || f.id !== id) return null;
        let end = Math.min(f.text.length, f.at + n);
        if (end < f.text.length && (f.text.charCodeAt(end - 1) & 0xFC00) === 0xD800) end--;
        const piece = f.text.slice(f.at, end).replace(/\0/g, "\uFFFD");
        f.at = end;
        const last = end >= f.text.length;
        if (last) globalThis.kvSource = null;
        return [piece, last];)",
                   g_variant_dict_end(&arguments), [this, fetch, pieceChars, piece](JSCValue *value) {
                       if (fetch != m_fetch)
                           return;
                       if (!value || !jsc_value_is_array(value)) {
                           piece(std::string(), true); // the page went: what came is what there is
                           return;
                       }
                       JSCValue *text = jsc_value_object_get_property_at_index(value, 0);
                       JSCValue *last = jsc_value_object_get_property_at_index(value, 1);
                       gchar *utf8 = jsc_value_to_string(text);
                       const bool done = jsc_value_to_boolean(last);
                       const std::string got = utf8 ? utf8 : "";
                       g_free(utf8);
                       g_object_unref(text);
                       g_object_unref(last);
                       piece(got, done);
                       if (!done)
                           requestPiece(fetch, pieceChars, piece);
                   });
}

void HtmlView::SetBodyInnerHtml(const std::string &text, std::function<void(bool)> done)
{
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "text", "s", text.c_str());
    // A page of frames has a frameset where the body would be: it takes no markup.
    callInOwnWorld("if (!document.body || document.body.localName !== 'body') return false; document.body.innerHTML = text; return true;",
                   g_variant_dict_end(&arguments),
                   [done](JSCValue *value) { done(value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value)); });
}

void HtmlView::SetBodyInnerText(const std::string &text, std::function<void(bool)> done)
{
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "text", "s", text.c_str());
    // The text with its line breaks, as innerText shows it, in a preformatted block: cut at
    // line ends into blocks the engine lays out only when they come into view, so that the
    // markup of a whole large page shows at once.
    callInOwnWorld(R"(
        if (!document.body) return false;
        const pre = document.createElement('pre');
        for (let at = 0; at < text.length;) {
            let end = text.indexOf('\n', Math.min(text.length, at + 32768));
            end = end < 0 ? text.length : end + 1;
            const block = document.createElement('div');
            block.style.contentVisibility = 'auto';
            block.style.containIntrinsicSize = 'auto 40em';
            block.textContent = text.slice(at, end);
            pre.appendChild(block);
            at = end;
        }
        document.body.replaceChildren(pre);
        return true;)",
                   g_variant_dict_end(&arguments),
                   [done](JSCValue *value) { done(value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value)); });
}

void HtmlView::LeaveFullScreen()
{
    // In a world of our own: a page cannot replace the function that lets the user out.
    webkit_web_view_evaluate_javascript(m_view, "if (document.fullscreenElement) document.exitFullscreen();", -1,
                                        "kestrova-vantorell", nullptr, nullptr, nullptr, nullptr);
}

std::string HtmlView::activeUri() const
{
    const char *uri = webkit_web_view_get_uri(m_view);
    return uri ? uri : "";
}

void HtmlView::onActiveUriChanged()
{
    // The engine's address moves ahead of the page: to where a load goes once it starts. Only
    // a change of the document on screen itself counts (a history entry the page pushed or
    // replaced, a link to a place in the page), and only within the document's own site. It is
    // looked at once the engine has told of a load the change may belong to.
    std::weak_ptr<char> alive = m_life.Token();
    Glib::signal_idle().connect_once([this, alive] {
        if (alive.expired() || m_inErrorPage || m_errorPagePending || m_documentUri.empty())
            return;
        const std::string now = activeUri();
        if (now == m_documentUri || (Busy() && !m_committed) || !SameSite(now, m_documentUri))
            return;
        m_documentUri = now;
        AddressChange.emit(now);
    }, Glib::PRIORITY_HIGH_IDLE);
}

std::string HtmlView::LocationName() const
{
    const char *title = webkit_web_view_get_title(m_view);
    return title && *title ? title : LocationURL();
}

void HtmlView::SetTextSize(int level)
{
    if (level < 0 || level > 4)
        return;
    m_textSize = level;
    m_pageZoom = 1.0;
    webkit_settings_set_zoom_text_only(webkit_web_view_get_settings(m_view), TRUE);
    webkit_web_view_set_zoom_level(m_view, zoomSteps[level]);
}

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

void HtmlView::SetPageZoom(double zoom)
{
    if (zoom == 1.0) {
        SetTextSize(m_textSize);
        return;
    }
    m_pageZoom = zoom;
    webkit_settings_set_zoom_text_only(webkit_web_view_get_settings(m_view), FALSE);
    webkit_web_view_set_zoom_level(m_view, zoom);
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
    const std::string scheme = schemeOf(uri);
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

void HtmlView::onLoadChanged(WebKitWebView *, WebKitLoadEvent event, gpointer data)
{
    auto *self = static_cast<HtmlView *>(data);
    // The page that tells of a failed load is ours, not a page the user asked for: its
    // load says nothing of its own.
    if (event == WEBKIT_LOAD_STARTED && self->m_errorPagePending) {
        self->m_errorPagePending = false;
        self->m_inErrorPage = true;
        return;
    }
    if (self->m_inErrorPage) {
        if (event == WEBKIT_LOAD_COMMITTED) {
            self->m_documentUri = self->activeUri(); // the address that failed, which our page stands for
            self->reportSecurity();
        }
        if (event == WEBKIT_LOAD_FINISHED)
            self->m_inErrorPage = false;
        return;
    }
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        self->m_stopRequested = false;
        self->m_untrusted.proceedAddress.clear(); // the page about a certificate is left
        self->m_failed = false;
        self->m_committed = false;
        self->DownloadBegin.emit();
        break;
    case WEBKIT_LOAD_REDIRECTED:
        self->Redirected.emit(self->activeUri());
        break;
    case WEBKIT_LOAD_COMMITTED:
        if (self->untrustedWithoutException())
            break; // said through the page about the certificate instead
        self->m_committed = true;
        self->m_documentUri = self->activeUri();
        self->NavigateComplete2.emit(self->LocationURL());
        self->reportSecurity();
        break;
    case WEBKIT_LOAD_FINISHED:
        if (!self->m_committed)
            self->LoadEndedWithoutCommit.emit();
        if (self->m_stopRequested) { // the user stopped it: said so, not "Document complete."
            self->m_stopRequested = false;
            self->Notice.emit("Stopped.");
            break;
        }
        if (self->m_failed)
            break; // told through LoadFailed; never "Document complete." over an error
        self->DownloadComplete.emit();
        if (self->m_committed)
            self->DocumentComplete.emit(self->LocationURL());
        break;
    }
}

gboolean HtmlView::onLoadFailed(WebKitWebView *, WebKitLoadEvent event, gchar *uri, GError *error, gpointer data)
{
    auto *self = static_cast<HtmlView *>(data);
    // A load the user or the program stopped, or one given to a download, is no failure.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)
        || g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
        return FALSE;
    }
    self->m_failed = true;
    const std::string address = uri ? uri : "";
    const std::string reason = error && error->message ? error->message : "unknown error";
    self->LoadFailed.emit(address, reason);
    if (event == WEBKIT_LOAD_COMMITTED)
        return FALSE; // the page came in part; what came stays
    self->showErrorPage(FailedLoadPage(address, reason), address);
    return TRUE;
}

std::string HtmlView::FailedLoadPage(const std::string &address, const std::string &reason)
{
    // A page of our own that says why, in words, for the address that failed.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Could not open this page</title></head>"
           "<body style=\"font-family:sans-serif;margin:3em\"><h1>Could not open this page</h1><p><b>"
        + text::HtmlEscaped(address) + "</b></p><p>" + text::HtmlEscaped(reason)
        + ".</p><p>Check the address, or press F5 to try again.</p></body></html>";
}

void HtmlView::showErrorPage(const std::string &page, const std::string &uri)
{
    m_errorPagePending = true;
    webkit_web_view_load_alternate_html(m_view, page.c_str(), uri.c_str(), nullptr);
}

gboolean HtmlView::onTlsErrors(WebKitWebView *, gchar *uri, GTlsCertificate *certificate, GTlsCertificateFlags errors,
                               gpointer data)
{
    auto *self = static_cast<HtmlView *>(data);
    self->m_failed = true;
    g_set_object(&self->m_untrusted.certificate, certificate);
    self->m_untrusted.uri = uri ? uri : "";
    self->m_untrusted.errors = errors;
    // A secret address for the page's "go on" link: no page can make it up and go on by itself.
    unsigned char secret[16];
    std::random_device device; // the system's random source
    for (unsigned char &byte : secret)
        byte = static_cast<unsigned char>(device());
    std::string token;
    for (unsigned char byte : secret) {
        static const char hex[] = "0123456789abcdef";
        token += hex[byte >> 4];
        token += hex[byte & 15];
    }
    self->m_untrusted.proceedAddress = "kestrova-proceed:" + token;
    self->LoadFailed.emit(self->m_untrusted.uri, "the site's certificate is not trusted. " + CertificateProblems(errors));
    self->showCertificatePage(false);
    // A site that asked to be reached only securely gets no way on: the page says so.
    const std::string expected = self->m_untrusted.proceedAddress;
    std::weak_ptr<char> alive = self->m_life.Token();
    AskStrictTransport(webkit_web_view_get_network_session(self->m_view), HostOf(self->m_untrusted.uri), [self, alive, expected](bool strict) {
        if (!strict || alive.expired() || self->m_untrusted.proceedAddress != expected)
            return;
        self->showCertificatePage(true);
        self->Notice.emit(StrictTransportNotice(HostOf(self->m_untrusted.uri)));
    });
    return TRUE;
}

void HtmlView::showCertificatePage(bool strictTransport)
{
    showErrorPage(CertificateErrorPage(m_untrusted.uri, m_untrusted.certificate, m_untrusted.errors,
                                       m_untrusted.proceedAddress, strictTransport),
                  m_untrusted.uri);
}

void HtmlView::goOnDespiteCertificate()
{
    const std::string uri = m_untrusted.uri;
    const std::string host = HostOf(uri);
    const std::string expected = m_untrusted.proceedAddress;
    if (host.empty() || !m_untrusted.certificate)
        return;
    // Asked again at the click: the answer may have come since the page was shown.
    std::weak_ptr<char> alive = m_life.Token();
    AskStrictTransport(webkit_web_view_get_network_session(m_view), host, [this, alive, uri, host, expected](bool strict) {
        if (alive.expired() || m_untrusted.proceedAddress != expected)
            return;
        if (strict) {
            showCertificatePage(true);
            Notice.emit(StrictTransportNotice(host));
            return;
        }
        AddCertificateException(webkit_web_view_get_network_session(m_view), m_untrusted.certificate, m_untrusted.errors, host);
        m_untrusted.proceedAddress.clear();
        webkit_web_view_load_uri(m_view, uri.c_str());
    });
}

gboolean HtmlView::onContextMenu(WebKitWebView *view, WebKitContextMenu *menu, WebKitHitTestResult *hit, gpointer data)
{
    // The engine's own "in New Window" entries would come to create like a page's request;
    // ours say which address the user chose, and the window opens it without asking.
    auto *self = static_cast<HtmlView *>(data);
    GSimpleAction *open = nullptr;
    int position = 0;
    std::vector<std::pair<WebKitContextMenuItem *, int>> stock;
    for (GList *entry = webkit_context_menu_get_items(menu); entry; entry = entry->next, ++position)
        switch (webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(entry->data))) {
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
            stock.emplace_back(WEBKIT_CONTEXT_MENU_ITEM(entry->data), position);
            break;
        default:
            break;
        }
    for (auto it = stock.rbegin(); it != stock.rend(); ++it) {
        const WebKitContextMenuAction kind = webkit_context_menu_item_get_stock_action(it->first);
        const char *uri = kind == WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW ? webkit_hit_test_result_get_link_uri(hit)
            : kind == WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW           ? webkit_hit_test_result_get_image_uri(hit)
            : kind == WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW           ? nullptr
                                                                                    : webkit_hit_test_result_get_media_uri(hit);
        const char *label = kind == WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW ? "Open Link in New _Window"
            : kind == WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW             ? "Open _Image in New Window"
            : kind == WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW             ? "Open _Video in New Window"
                                                                                      : "Open _Audio in New Window";
        webkit_context_menu_remove(menu, it->first);
        if (!uri || self->OpenInNewWindow.empty())
            continue;
        if (!open) {
            open = g_simple_action_new("open-in-new-window", G_VARIANT_TYPE_STRING);
            g_signal_connect_data(open, "activate", G_CALLBACK(+[](GSimpleAction *, GVariant *chosen, gpointer viewData) {
                                      if (HtmlView *view = HtmlView::ViewOf(WEBKIT_WEB_VIEW(viewData)))
                                          view->OpenInNewWindow.emit(g_variant_get_string(chosen, nullptr));
                                  }),
                                  g_object_ref(view), [](gpointer viewData, GClosure *) { g_object_unref(viewData); },
                                  GConnectFlags(0));
        }
        webkit_context_menu_insert(menu, webkit_context_menu_item_new_from_gaction(G_ACTION(open), label, g_variant_new_string(uri)),
                                   it->second);
    }
    if (open)
        g_object_unref(open);
    return FALSE; // the menu, as changed, is shown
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

void HtmlView::onWebProcessTerminated(WebKitWebView *, WebKitWebProcessTerminationReason reason, gpointer data)
{
    auto *self = static_cast<HtmlView *>(data);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        return;
    // Shown once, and left until the user asks: a page that crashes its process every time
    // does not get reloaded in a loop.
    self->m_stoppedUri = self->LocationURL();
    // Said on the terminal too (the address stays off it), for whoever looks into it.
    g_warning("The web process of a page ended: %s", reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "too much memory" : "it crashed");
    const std::string page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>This page stopped working</title></head>"
        "<body style=\"font-family:sans-serif;margin:3em\"><h1>This page stopped working</h1>"
        "<p>The part of Kestrova Vantorell that showed this page ended unexpectedly"
        + std::string(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? " (it used too much memory)" : "")
        + ".</p><p>Press F5 or choose Action &gt; Refresh &gt; Now to load <b>" + text::HtmlEscaped(self->m_stoppedUri)
        + "</b> again.</p></body></html>";
    self->LoadFailed.emit(self->m_stoppedUri, reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                                  ? "the page used too much memory and was stopped"
                                                  : "the page stopped working");
    self->showErrorPage(page, self->m_stoppedUri);
}

void HtmlView::onPermissionRequest(WebKitPermissionRequest *request)
{
    if (PermissionRequest.empty()) { // nobody to ask: no
        webkit_permission_request_deny(request);
        return;
    }
    const char *kind = FrameOrigins::KindOf(request);
    if (!*kind) {
        PermissionRequest.emit(request, std::string());
        return;
    }
    auto *held = WEBKIT_PERMISSION_REQUEST(g_object_ref(request));
    m_origins.Await(
        kind,
        [this, held](const std::string &origin) {
            PermissionRequest.emit(held, origin);
            g_object_unref(held);
        },
        [held] {
            webkit_permission_request_deny(held);
            g_object_unref(held);
        });
}

bool HtmlView::onScriptDialog(WebKitScriptDialog *dialog)
{
    const bool leaving = webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
    if (ScriptDialog.empty()) { // a view nobody answers for: every dialog says no at once
        if (leaving)
            webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        return TRUE;
    }
    // The page leaving asks from wherever the page is; the others name the frame's site.
    if (leaving) {
        ScriptDialog.emit(dialog, SitePermissions::SiteOf(LocationURL()));
        return TRUE;
    }
    webkit_script_dialog_ref(dialog);
    m_origins.Await(
        "dialog",
        [this, dialog](const std::string &origin) {
            ScriptDialog.emit(dialog, origin);
            webkit_script_dialog_unref(dialog);
        },
        [dialog] {
            webkit_script_dialog_close(dialog);
            webkit_script_dialog_unref(dialog);
        });
    return TRUE;
}

bool HtmlView::untrustedWithoutException()
{
    // The engine let an untrusted certificate through for an exception the user made in the
    // other session (it keeps them per host, for all): this session has none, so the page is
    // stopped and the user is asked here, as if the engine had refused it.
    GTlsCertificate *certificate = nullptr;
    GTlsCertificateFlags errors = GTlsCertificateFlags(0);
    const std::string uri = activeUri();
    if (!webkit_web_view_get_tls_info(m_view, &certificate, &errors) || !certificate || errors == 0
        || HasCertificateException(webkit_web_view_get_network_session(m_view), HostOf(uri)))
        return false;
    webkit_web_view_stop_loading(m_view);
    onTlsErrors(m_view, const_cast<gchar *>(uri.c_str()), certificate, errors, this);
    return true;
}

void HtmlView::reportSecurity()
{
    GTlsCertificate *certificate = nullptr;
    GTlsCertificateFlags errors = GTlsCertificateFlags(0);
    const bool tls = webkit_web_view_get_tls_info(m_view, &certificate, &errors);
    // A site reached through an exception stays "not secure", whatever the engine says.
    SetSecureLockIcon.emit(tls && certificate && errors == 0
                                   && !HasCertificateException(webkit_web_view_get_network_session(m_view), HostOf(LocationURL()))
                               ? 1
                               : 0);
}
