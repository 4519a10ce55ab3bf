/*
 * Each start pings on a detached thread and posts the verdict to the main loop as an idle source.
 * A flag shared by both sides lets this object go while a ping is still running.
 */
#include "BannerCheck.h"

#include "modIPUtilities.h"

#include <atomic>
#include <glib.h>
#include <thread>

struct BannerCheck::Relay {
    std::atomic<bool> alive{true};
};

BannerCheck::~BannerCheck()
{
    if (m_relay)
        m_relay->alive = false; // a check still running finds nobody to tell
}

void BannerCheck::start(const std::string &host, std::function<void(bool)> done)
{
    if (!m_relay)
        m_relay = std::make_shared<Relay>();
    // The thread holds the flag by its own reference and never touches `this`, which may be gone
    // before the ping returns.
    std::shared_ptr<Relay> relay = m_relay;
    std::thread([relay, host, done = std::move(done)] {
        std::string roundTrip;
        bool echoMatched = false;
        int32_t size = 32;
        const bool reachable = PingHost(host, roundTrip, echoMatched, size, 200) == 0 && echoMatched;
        struct Answer {
            std::shared_ptr<Relay> relay;
            std::function<void(bool)> done;
            bool reachable;
        };
        // The destroy notify frees the Answer whether or not done was called.
        g_idle_add_full(G_PRIORITY_DEFAULT,
                        [](gpointer data) -> gboolean {
                            auto *answer = static_cast<Answer *>(data);
                            if (answer->relay->alive)
                                answer->done(answer->reachable);
                            return G_SOURCE_REMOVE;
                        },
                        new Answer{relay, done, reachable},
                        [](gpointer data) { delete static_cast<Answer *>(data); });
    }).detach();
}
