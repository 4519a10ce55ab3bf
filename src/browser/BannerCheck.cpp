#include "BannerCheck.h"

#include "core/desktop/modIPUtilities.h"

#include <atomic>
#include <glib.h>

struct BannerCheck::Relay {
    std::atomic<bool> alive{true};
    std::atomic<bool> pending{false}; // a check of this window's is queued or running
};

namespace {
struct Check {
    std::shared_ptr<BannerCheck::Relay> relay;
    std::string host;
    std::function<void(bool)> done;
    bool reachable = false;
};

// One worker for every window's checks, one after another: a name look-up that hangs holds
// up the checks behind it, never a new thread a minute.
void runCheck(gpointer data, gpointer)
{
    auto *check = static_cast<Check *>(data);
    std::string roundTrip;
    bool echoMatched = false;
    int32_t size = 32;
    check->reachable = PingHost(check->host, roundTrip, echoMatched, size, 200) == 0 && echoMatched;
    g_idle_add_full(G_PRIORITY_DEFAULT,
                    [](gpointer data) -> gboolean {
                        auto *check = static_cast<Check *>(data);
                        check->relay->pending = false;
                        if (check->relay->alive)
                            check->done(check->reachable);
                        return G_SOURCE_REMOVE;
                    },
                    check, [](gpointer data) { delete static_cast<Check *>(data); });
}

GThreadPool *worker()
{
    static GThreadPool *pool = g_thread_pool_new(runCheck, nullptr, 1, FALSE, nullptr);
    return pool;
}
}

BannerCheck::~BannerCheck()
{
    if (m_relay)
        m_relay->alive = false; // a check still running finds nobody to tell
}

void BannerCheck::start(const std::string &host, std::function<void(bool)> done)
{
    if (!m_relay)
        m_relay = std::make_shared<Relay>();
    if (m_relay->pending)
        return; // the check still on its way answers for this one too
    m_relay->pending = true;
    g_thread_pool_push(worker(), new Check{m_relay, host, std::move(done)}, nullptr);
}
