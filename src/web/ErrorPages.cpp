// What the view shows when a page cannot be: a failed load, a certificate the program does
// not trust (and the way past it the user may take), a web process that ended.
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
