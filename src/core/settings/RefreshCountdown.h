// The automatic refresh of one window: a tick period and a countdown of ticks between
// refreshes. Plain logic; the window drives it with a timer.
#pragma once

class RefreshCountdown {
public:
    // Every period refreshes once per `ticksPerRefresh` ticks of `tickMs`.
    void choose(int tickMs, int ticksPerRefresh)
    {
        m_tickMs = tickMs;
        m_reload = ticksPerRefresh - 1;
        m_countdown = m_reload;
    }
    // One tick; true when the page is to be refreshed now.
    bool tick()
    {
        if (m_countdown <= 0) {
            m_countdown = m_reload;
            return true;
        }
        --m_countdown;
        return false;
    }
    int tickMs() const { return m_tickMs; }
    int countdown() const { return m_countdown; }

    // A custom period of N seconds: N one-second ticks.
    static RefreshCountdown custom(int seconds);

private:
    int m_tickMs = 0;
    int m_reload = 0;
    int m_countdown = 0;
};
