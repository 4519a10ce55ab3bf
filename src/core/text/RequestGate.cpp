#include "RequestGate.h"

#include <glib.h>

int RequestGate::MinimumIntervalMs = 1000;

namespace {
long long nowMs()
{
    return g_get_monotonic_time() / 1000;
}
}

bool RequestGate::admit(const std::string &page, bool userInitiated)
{
    const bool tooSoon = m_lastArrivalMs >= 0 && nowMs() - m_lastArrivalMs < MinimumIntervalMs;
    m_lastArrivalMs = nowMs();
    if (m_open) {
        ++m_refused; // one question at a time, whoever asks
        return false;
    }
    if (userInitiated)
        return true; // the user's own click or command always asks
    if (tooSoon || m_silenced.count(page)) {
        ++m_refused;
        return false;
    }
    return true;
}

std::shared_ptr<void> RequestGate::openPrompt()
{
    m_open = true;
    std::weak_ptr<RequestGate> gate = shared_from_this();
    // Requests held back while the prompt was open are timed from the answer.
    return std::shared_ptr<void>(nullptr, [gate](void *) {
        if (auto open = gate.lock()) {
            open->m_open = false;
            open->m_lastArrivalMs = nowMs();
        }
    });
}

std::string RequestGate::refusedText() const
{
    return m_refused == 1 ? "1 request from this page was refused"
                          : std::to_string(m_refused) + " requests from this page were refused";
}
