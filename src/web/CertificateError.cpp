/*
 * Words the faults of a refused certificate, builds the page shown in place of the site, and
 * records the hosts a user went on to. AskStrictTransport is meant to come before
 * AddCertificateException, which itself checks nothing. An exception goes to the engine, to a set
 * of hosts for its kind of session, and to a map shared by both kinds; ExceptionOfAnotherSession
 * works by comparing the last two. Lookups compare host strings exactly, so callers pass hosts in
 * the form HostOf returns.
 */
#include "CertificateError.h"

#include "core/text/Text.h"

#include <memory>
#include <map>
#include <set>

namespace {
std::string dateOf(GTlsCertificate *certificate, const char *property)
{
    GDateTime *when = nullptr;
    // The getter hands over a reference, released below; the pointer stays null when the
    // certificate carries no such date.
    g_object_get(certificate, property, &when, nullptr);
    if (!when)
        return "unknown";
    gchar *shown = g_date_time_format(when, "%Y-%m-%d %H:%M UTC");
    std::string out = shown ? shown : "unknown";
    g_free(shown);
    g_date_time_unref(when);
    return out;
}

std::string nameOf(GTlsCertificate *certificate, const char *property)
{
    gchar *name = nullptr;
    g_object_get(certificate, property, &name, nullptr);
    // An empty name counts as a missing one, so the page's table has no blank cell.
    std::string out = name && *name ? name : "unknown";
    g_free(name);
    return out;
}

// The hosts of the normal session and of the private windows' session, apart.
std::set<std::string> &exceptions(bool privateSession)
{
    // Returned by reference, so callers insert and clear in place; both sets last until the
    // program ends.
    static std::set<std::string> normal, inPrivate;
    return privateSession ? inPrivate : normal;
}
}

std::string HostOf(const std::string &uri)
{
    GUri *parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed)
        return std::string();
    const char *host = g_uri_get_host(parsed);
    // The host text belongs to the parsed address, so it is copied before the unref. It is null
    // for an address without one, such as "about:blank".
    std::string out = host ? text::AsciiLower(host) : std::string();
    g_uri_unref(parsed);
    return out;
}

std::string CertificateProblems(GTlsCertificateFlags errors)
{
    // The flags are bits and may come together; the sentences follow the order of this table.
    // BAD_IDENTITY with EXPIRED gives "It was issued for another host name than this one. It has
    // expired."
    const struct {
        GTlsCertificateFlags flag;
        const char *words;
    } problems[] = {
        {G_TLS_CERTIFICATE_UNKNOWN_CA, "It was not issued by an authority this computer trusts (it may be self-signed)."},
        {G_TLS_CERTIFICATE_BAD_IDENTITY, "It was issued for another host name than this one."},
        {G_TLS_CERTIFICATE_NOT_ACTIVATED, "It is not valid yet."},
        {G_TLS_CERTIFICATE_EXPIRED, "It has expired."},
        {G_TLS_CERTIFICATE_REVOKED, "It has been revoked."},
        {G_TLS_CERTIFICATE_INSECURE, "It uses a method of signing that is no longer safe."},
        {G_TLS_CERTIFICATE_GENERIC_ERROR, "It could not be checked."},
    };
    std::string out;
    for (const auto &p : problems)
        if (errors & p.flag)
            out += (out.empty() ? "" : " ") + std::string(p.words);
    // Reached with nothing when no flag is set or only one the table does not list.
    return out.empty() ? "It could not be checked." : out;
}

std::string CertificateErrorPage(const std::string &uri, GTlsCertificate *certificate, GTlsCertificateFlags errors,
                                 const std::string &proceedAddress, bool strictTransport)
{
    const std::string host = HostOf(uri);
    std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>This site's certificate is not trusted</title>"
                       "<style>body{font-family:sans-serif;margin:3em;max-width:50em} th{text-align:left;padding-right:1em}"
                       " a.go{display:inline-block;margin-top:1em;padding:.4em .8em;border:1px solid #888;border-radius:4px;color:inherit}</style>"
                       "</head><body><h1>This site's certificate is not trusted</h1><p>The site <b>"
        + text::HtmlEscaped(host) + "</b> sent a certificate this program cannot trust, so the connection may not be private: "
        "someone could be reading or changing what is sent.</p><p id=\"problems\">" + text::HtmlEscaped(CertificateProblems(errors))
        + "</p>";
    if (certificate) {
        // The names are whatever the maker of the certificate wrote, so they are escaped like the
        // address; otherwise they could put markup into the page.
        page += "<table><tr><th>Issued to</th><td id=\"subject\">" + text::HtmlEscaped(nameOf(certificate, "subject-name"))
            + "</td></tr><tr><th>Issued by</th><td id=\"issuer\">" + text::HtmlEscaped(nameOf(certificate, "issuer-name"))
            + "</td></tr><tr><th>Valid from</th><td>" + text::HtmlEscaped(dateOf(certificate, "not-valid-before"))
            + "</td></tr><tr><th>Valid until</th><td>" + text::HtmlEscaped(dateOf(certificate, "not-valid-after")) + "</td></tr></table>";
    }
    // Strict transport is tested first because the caller passes a proceed address in both cases.
    // With neither, the page offers no link.
    if (strictTransport)
        page += "<p id=\"strict\">This site asks to be reached only over a trusted connection, so no exception can be made for it.</p>";
    else if (!proceedAddress.empty())
        page += "<p><a class=\"go\" id=\"proceed\" href=\"" + text::HtmlEscaped(proceedAddress)
            + "\">Go on to this site for this session</a></p><p>Only do this if you know why the certificate is not trusted.</p>";
    page += "</body></html>";
    return page;
}

void AskStrictTransport(WebKitNetworkSession *session, const std::string &host, std::function<void(bool)> answer)
{
    // The C callback carries a single pointer, so the host and the answer travel together on the
    // heap; the callback's unique_ptr frees them when it returns.
    struct Ask {
        std::string host;
        std::function<void(bool)> answer;
    };
    WebKitWebsiteDataManager *manager = webkit_network_session_get_website_data_manager(session);
    webkit_website_data_manager_fetch(
        manager, WEBKIT_WEBSITE_DATA_HSTS_CACHE, nullptr,
        [](GObject *source, GAsyncResult *result, gpointer data) {
            std::unique_ptr<Ask> ask(static_cast<Ask *>(data));
            GError *error = nullptr;
            GList *list = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
            // Not knowing is not a yes: without the list, no exception is made.
            bool strict = error != nullptr;
            g_clear_error(&error);
            for (GList *l = list; l; l = l->next) {
                const char *name = webkit_website_data_get_name(static_cast<WebKitWebsiteData *>(l->data));
                const std::string domain = name ? text::AsciiLower(name) : "";
                // For host "shop.example.org" (16 characters) and domain "example.org" (11), the
                // tail from position 5 is equal and position 4 is a dot, so it matches.
                // "myexample.org" has the same tail, but a "y" stands before it, so it does not.
                if (domain.empty())
                    continue;
                // The host itself, or a domain above it (which may cover its subdomains).
                if (ask->host == domain
                    || (ask->host.size() > domain.size() && ask->host.compare(ask->host.size() - domain.size(), domain.size(), domain) == 0
                        && ask->host[ask->host.size() - domain.size() - 1] == '.'))
                    strict = true;
            }
            g_list_free_full(list, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
            // Runs once for each request, on failure too. The caller may have gone by then, so its
            // function must check that for itself.
            ask->answer(strict);
        },
        new Ask{host, std::move(answer)});
}

std::string StrictTransportNotice(const std::string &host)
{
    return "The certificate of " + host + " is not trusted, and no exception can be made: the site asks to be reached only over a trusted connection.";
}

namespace {
// What the engine lets through, whichever session it was made in: it cannot forget them.
std::map<std::string, std::pair<GTlsCertificate *, GTlsCertificateFlags>> &engineExceptions()
{
    // Each entry owns one reference to its certificate, given up only when a newer exception for
    // the same host replaces it.
    static std::map<std::string, std::pair<GTlsCertificate *, GTlsCertificateFlags>> all;
    return all;
}
}

std::optional<std::pair<GTlsCertificate *, GTlsCertificateFlags>> ExceptionOfAnotherSession(WebKitNetworkSession *session,
                                                                                           const std::string &host)
{
    const auto found = engineExceptions().find(host);
    if (found == engineExceptions().end() || HasCertificateException(session, host))
        return std::nullopt;
    // The map still owns this certificate: take a reference to keep it beyond the next exception
    // added for the host.
    return found->second;
}

bool HasCertificateException(WebKitNetworkSession *session, const std::string &host)
{
    return exceptions(webkit_network_session_is_ephemeral(session)).count(host) > 0;
}

void AddCertificateException(WebKitNetworkSession *session, GTlsCertificate *certificate, GTlsCertificateFlags errors,
                             const std::string &host)
{
    webkit_network_session_allow_tls_certificate_for_host(session, certificate, host.c_str());
    exceptions(webkit_network_session_is_ephemeral(session)).insert(host);
    // A new host starts here with a null certificate, hence the test before the unref. An
    // exception made later, in either session, overwrites the earlier one.
    auto &kept = engineExceptions()[host];
    if (kept.first)
        g_object_unref(kept.first);
    kept = {G_TLS_CERTIFICATE(g_object_ref(certificate)), errors};
}

void ForgetPrivateCertificateExceptions()
{
    // Only the private set is emptied. The shared map keeps its entries as the engine does, so a
    // later private session finds them through ExceptionOfAnotherSession and asks again.
    exceptions(true).clear();
}
