#include "FrameOrigins.h"

#include <algorithm>
#include <glibmm/main.h>

namespace {
// How long a word stands for a request, and how long a request waits for its word.
constexpr gint64 WordUs = 2000000;
constexpr int WaitMs = 500;
constexpr size_t MaxWords = 64;
}

const char *FrameOrigins::KindOf(WebKitPermissionRequest *request)
{
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
        return "notifications";
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
        return "location";
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request))
        return "clipboard reading";
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request))
        return webkit_user_media_permission_is_for_display_device(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request)) ? "screen sharing" : "media";
    return "";
}

void FrameOrigins::Report(GVariant *parameters)
{
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssb)")))
        return;
    const gchar *kind = nullptr, *origin = nullptr;
    gboolean mainFrame = FALSE;
    g_variant_get(parameters, "(&s&sb)", &kind, &origin, &mainFrame);
    if (m_words.size() >= MaxWords)
        m_words.erase(m_words.begin());
    m_words.push_back({kind, origin, g_get_monotonic_time()});
    attribute();
}

void FrameOrigins::Await(const std::string &kind, std::function<void(const std::string &)> go, std::function<void()> drop)
{
    m_waiting.push_back({kind, g_get_monotonic_time(), std::move(go), std::move(drop)});
    attribute();
    if (!m_waiting.empty() && !m_timer.connected())
        m_timer = Glib::signal_timeout().connect([this] {
            attribute();
            return !m_waiting.empty(); // again, for those that came since
        }, WaitMs / 5);
}

void FrameOrigins::DropAll()
{
    m_timer.disconnect();
    std::vector<Waiting> waiting;
    waiting.swap(m_waiting);
    for (const Waiting &w : waiting)
        w.drop();
}

void FrameOrigins::attribute()
{
    // Each request goes to the one site that said it was about to ask for that kind just
    // before. Two sites asking for the same kind at once cannot be told apart: nobody is named
    // for such a request, nor for one that no word came for in time.
    const gint64 now = g_get_monotonic_time();
    std::vector<Waiting> waiting;
    waiting.swap(m_waiting);
    for (Waiting &w : waiting) {
        std::string origin;
        bool ambiguous = false, found = false;
        for (const Word &word : m_words)
            if (word.kind == w.kind && now - word.atUs <= WordUs) {
                ambiguous = ambiguous || (found && word.origin != origin);
                origin = word.origin;
                found = true;
            }
        if (!found && now - w.sinceUs < gint64(WaitMs) * 1000) {
            m_waiting.push_back(std::move(w));
            continue;
        }
        if (found) // the word is used up by what it was said for
            m_words.erase(std::remove_if(m_words.begin(), m_words.end(), [&](const Word &word) { return word.kind == w.kind; }),
                          m_words.end());
        w.go(found && !ambiguous ? origin : std::string());
    }
}
