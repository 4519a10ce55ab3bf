// What the window says of a site whose certificate is not trusted, and the exception a
// person may make for it for this run of the program.
#pragma once

#include <optional>
#include <utility>

#include <functional>
#include <gio/gio.h>
#include <string>
#include <webkit/webkit.h>

// The problems in words, one sentence each ("It was issued for another host name.").
std::string CertificateProblems(GTlsCertificateFlags errors);
// The page shown instead of the site. proceedAddress empty: no way on is offered.
std::string CertificateErrorPage(const std::string &uri, GTlsCertificate *certificate, GTlsCertificateFlags errors,
                                 const std::string &proceedAddress, bool strictTransport);
// Whether the network session knows the host (or a domain above it) as one that may only
// be reached securely (HSTS). Answers on the main loop.
void AskStrictTransport(WebKitNetworkSession *session, const std::string &host, std::function<void(bool)> answer);
std::string StrictTransportNotice(const std::string &host);
// Hosts the user went on to despite their certificate in that session, this run: never
// shown as secure. The engine keeps its exceptions per host for every session at once, so a
// page of another session let in by one is stopped (see HtmlView). The private windows'
// exceptions end with their session.
bool HasCertificateException(WebKitNetworkSession *session, const std::string &host);
void AddCertificateException(WebKitNetworkSession *session, GTlsCertificate *certificate, GTlsCertificateFlags errors,
                             const std::string &host);
void ForgetPrivateCertificateExceptions();
// The certificate (and its faults) of an exception the engine holds for the host from the
// other session, when this session has none: its pages are asked about before they load.
std::optional<std::pair<GTlsCertificate *, GTlsCertificateFlags>> ExceptionOfAnotherSession(WebKitNetworkSession *session,
                                                                                           const std::string &host);
std::string HostOf(const std::string &uri);
