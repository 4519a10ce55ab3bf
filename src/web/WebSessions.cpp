// The network sessions and the engine's processes behind every HtmlView: the program's one
// session on disk, the private windows' in memory, and one web context whose processes have
// a memory limit and carry our web process extension.
#include "HtmlView.h"

#include "core/desktop/AppPath.h"
#include "CertificateError.h"
#include "core/settings/SettingsValues.h"
#include "core/desktop/WholeFile.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace {
// Every file the engine would save goes to the window of its view first, held: nothing is
// written before the window sets a destination, and a download no window takes is cancelled.
void routeEngineDownloads(WebKitNetworkSession *session)
{
    g_signal_connect(session, "download-started", G_CALLBACK(+[](WebKitNetworkSession *, WebKitDownload *download, gpointer) {
                         g_signal_connect(download, "decide-destination", G_CALLBACK(+[](WebKitDownload *download, gchar *suggested, gpointer) -> gboolean {
                                              HtmlView *view = HtmlView::ViewOf(webkit_download_get_web_view(download));
                                              if (!view || view->FileDownload.empty()) {
                                                  webkit_download_cancel(download);
                                                  return TRUE;
                                              }
                                              WebKitURIRequest *request = webkit_download_get_request(download);
                                              const std::string uri = request ? webkit_uri_request_get_uri(request) : "";
                                              view->FileDownload.emit(download, suggested ? suggested : "", view->GestureFor(uri));
                                              return TRUE;
                                          }), nullptr);
                     }), nullptr);
}
}

WebKitNetworkSession *HtmlView::Session()
{
    static WebKitNetworkSession *session = [] {
        const std::string data = DataHome() + "/kestrova-vantorell/web";
        const std::string cache = CacheHome() + "/kestrova-vantorell/web";
        MakePrivateFolder(data); // cookies, site data and the cache: the user's alone
        MakePrivateFolder(cache);
        WebKitNetworkSession *made = webkit_network_session_new(data.c_str(), cache.c_str());
        // Cookies are kept between runs (the engine holds them in memory only unless told),
        // in a database beside the engine's other site data.
        webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(made),
                                                     (data + "/cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        routeEngineDownloads(made);
        return made;
    }();
    return session;
}

std::shared_ptr<WebKitNetworkSession> HtmlView::PrivateSession()
{
    // Private windows share one session in memory while any of them is open (a link that
    // opens a window stays logged in); once the last one has gone, the next starts empty.
    static std::weak_ptr<WebKitNetworkSession> current;
    if (auto open = current.lock())
        return open;
    WebKitNetworkSession *made = webkit_network_session_new_ephemeral();
    routeEngineDownloads(made);
    std::shared_ptr<WebKitNetworkSession> session(made, [](WebKitNetworkSession *s) {
        ForgetPrivateCertificateExceptions();
        g_object_unref(s);
    });
    current = session;
    return session;
}

namespace {
// What one page's web process may take before the engine ends it: a quarter of the machine's
// memory, at least 1 GB and at most 8 GB, so that a page that grows without end cannot take
// the desktop with it. The tests, which cannot fill a quarter of a machine, set a lower one
// in KV_TEST_PAGE_MEMORY_MB (64 MB or more).
unsigned pageMemoryLimitMb()
{
    if (const char *value = std::getenv("KV_TEST_PAGE_MEMORY_MB")) {
        const std::optional<int32_t> mb = ReadInt32(value);
        if (mb && *mb >= 64)
            return unsigned(*mb);
    }
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    const unsigned long long totalMb = pages > 0 && pageSize > 0 ? (unsigned long long)pages * pageSize / (1024 * 1024) : 4096;
    return unsigned(std::clamp<unsigned long long>(totalMb / 4, 1024, 8192));
}
}

WebKitWebContext *HtmlView::Context()
{
    static WebKitWebContext *context = [] {
        WebKitMemoryPressureSettings *memory = webkit_memory_pressure_settings_new();
        webkit_memory_pressure_settings_set_memory_limit(memory, pageMemoryLimitMb());
        // The engine frees what it can from a third and a half of the limit on (its own
        // thresholds), and ends the page at the limit; it looks every second, not every 30.
        webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
        webkit_memory_pressure_settings_set_poll_interval(memory, 1.0);
        auto *made = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr));
        webkit_memory_pressure_settings_free(memory);
        // Our own code in the pages' processes, beside the program (see src/webprocess/).
        webkit_web_context_set_web_process_extensions_directory(made, (AppPath() + "/web-extensions").c_str());
        return made;
    }();
    return context;
}
