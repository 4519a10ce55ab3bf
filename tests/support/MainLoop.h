// Runs the default main loop, for tests that wait on answers it brings.
#pragma once

#include <functional>
#include <glib.h>

// Until the condition holds or the time is up; whether it holds.
inline bool SpinUntil(const std::function<bool()> &condition, int limitMs = 10000)
{
    const gint64 end = g_get_monotonic_time() + gint64(limitMs) * 1000;
    while (!condition() && g_get_monotonic_time() < end)
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(1000);
    return condition();
}
