/*
 * Decides whether a request may prompt: while a prompt is open nothing passes, and 400 ms after
 * another arrival only a user's own request does; the first has no earlier arrival to be measured
 * by.
 */
#include "RequestGate.h"

int RequestGate::MinimumIntervalMs = 1000;

bool RequestGate::admit(bool userInitiated)
{
    const bool tooSoon = m_lastArrival.isValid() && m_lastArrival.elapsed() < MinimumIntervalMs;
    m_lastArrival.start();
    if (m_open || (tooSoon && !userInitiated)) {
        ++m_refused;
        return false;
    }
    return true;
}

QString RequestGate::refusedText() const
{
    return m_refused == 1 ? QStringLiteral("1 request from this page was refused")
                          : QStringLiteral("%1 requests from this page were refused").arg(m_refused);
}
