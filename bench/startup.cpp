// Our start-up, exactly as the program runs it (the session's Main, the first window with
// its banner, menus and placement), reporting the first window's document-complete for the
// file given. With a window count above one, that many windows open the file; with --stay
// it waits to be measured and ended.
#include "core/desktop/AppPath.h"
#include "core/settings/BuildSetting.h"
#include "browser/BrowserSession.h"
#include "browser/frmTabs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <glibmm/main.h>
#include <memory>

namespace {
void printComplete()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("complete: %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}
}

int main(int argc, char *argv[])
{
    // Usage: bench_startup PAGE [WINDOWS] [--stay]
    if (argc < 2)
        return 2;
    const int windows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const bool stay = argc > 3 && std::strcmp(argv[3], "--stay") == 0;
    SetAppPathOverride(KV_BENCH_STAGE_DIR);
    // Nothing leaves this machine: the banner asks the loopback.
    OverrideBuildSetting(BuildSetting::ReachabilityHost, "127.0.0.1");
    OverrideBuildSetting(BuildSetting::BannerPageURL, "about:blank");
    gchar *target = g_filename_to_uri(argv[1], nullptr, nullptr);
    const std::string uri = target;
    g_free(target);

    BrowserSession &session = BrowserSession::instance();
    auto app = Gtk::Application::create("org.kestrova.Vantorell.bench", Gio::Application::Flags::NON_UNIQUE);
    session.setApplication(app);
    auto complete = std::make_shared<int>(0);
    app->signal_activate().connect([&, complete] {
        session.Main({argv[1]}, "/");
        // The first window is open now; the others open as the program opens them.
        std::vector<frmTabs *> all;
        for (Gtk::Window *w : app->get_windows())
            if (auto *browser = dynamic_cast<frmTabs *>(w))
                all.push_back(browser);
        for (int i = 1; i < windows; ++i)
            if (frmTabs *w = session.OpenWindow()) {
                w->txtURL.set_text(argv[1]);
                w->GoToAddress();
                all.push_back(w);
            }
        for (frmTabs *w : all)
            w->WB.DocumentComplete.connect([&, complete, uri](const std::string &done) {
                if (done != uri)
                    return;
                if (++*complete < windows)
                    return;
                printComplete();
                if (!stay)
                    app->quit();
            });
    });
    // The session's own run would hand over to a running copy; the bench is always its own.
    char *programOnly[] = {argv[0], nullptr};
    return app->run(1, programOnly);
}
