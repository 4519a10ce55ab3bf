// Runs the real toolkit and engine inside a test: one application for the test program,
// and waits on the main loop with a time-out (never a fixed sleep).
#pragma once

#include "core/settings/BuildSetting.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <gtkmm/application.h>

class GtkTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!app) {
            app = Gtk::Application::create("org.kestrova.Vantorell.test", Gio::Application::Flags::NON_UNIQUE);
            app->register_application();
        }
        // The placeholder hosts are never asked for: the banner checks this machine.
        OverrideBuildSetting(BuildSetting::ReachabilityHost, "127.0.0.1");
        OverrideBuildSetting(BuildSetting::BannerPageURL, "about:blank");
    }

    // Turns the main loop until the condition holds or the time is up.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (!g_main_context_iteration(nullptr, FALSE))
                g_usleep(2000);
        }
        return true;
    }
    // For a check that something does not happen: turns the main loop for the whole time,
    // which is to be longer than the thing guarded against takes, and tells whether the
    // condition held throughout.
    static bool holdsFor(int ms, const std::function<bool()> &condition)
    {
        return !waitFor([&] { return !condition(); }, ms);
    }
    // Lets everything already due run.
    static void settle(int turns = 50)
    {
        for (int i = 0; i < turns; ++i)
            g_main_context_iteration(nullptr, FALSE);
    }

    static inline Glib::RefPtr<Gtk::Application> app;
};
