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

namespace {
// Steps of the Text Size menu, from Mini to Large.
const double zoomSteps[] = {0.75, 0.875, 1.0, 1.15, 1.3};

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
    g_autoptr(WebKitSettings) made = webkit_settings_new_with_settings("hardware-acceleration-policy",
                                                             WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
    m_view = related ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related->view(), "settings", made, nullptr))
                     : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", Context(), "network-session",
                                                                m_privateSession ? m_privateSession.get() : Session(), "settings", made, nullptr));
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
            m_policy.NoteInput();
        }
        return false;
    }, false);
    m_widget->add_controller(input);
    connectEngineSignals();
    connectPageRequests();
}

// What the engine tells of loads and the view's navigation, to the view's own handlers.
void HtmlView::connectEngineSignals()
{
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
}

// What the page asks for and how it changes, told to the window through the view's signals.
void HtmlView::connectPageRequests()
{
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
    for (const auto &decision : m_policy.Release())
        webkit_policy_decision_ignore(decision.get());
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(m_view), this);
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_object_unref(m_view);
    g_clear_object(&m_untrusted.certificate);
}

void HtmlView::Navigate2(const std::string &address)
{
    UserNavigates.emit();
    const std::string uri = PageAddressFor(address);
    m_policy.NoteProgramLoad(uri);
    webkit_web_view_load_uri(m_view, uri.c_str());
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

gboolean HtmlView::onContextMenu(WebKitWebView *view, WebKitContextMenu *menu, WebKitHitTestResult *hit, gpointer data)
{
    // The engine's own "in New Window" entries would come to create like a page's request;
    // ours say which address the user chose, and the window opens it without asking.
    auto *self = static_cast<HtmlView *>(data);
    g_autoptr(GSimpleAction) open = nullptr;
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
    return FALSE; // the menu, as changed, is shown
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
    const auto held = GObjectRef<WebKitPermissionRequest>::share(request);
    m_origins.Await(
        kind, [this, held](const std::string &origin) { PermissionRequest.emit(held.get(), origin); },
        [held] { webkit_permission_request_deny(held.get()); });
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
