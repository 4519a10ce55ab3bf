// The Page Source tab on a page: the page's source fetched into the
// editor and colour-coded as it goes (median of three), a colour-coding pass over the text
// alone (median of three), and the longest time between two turns of the main loop during
// each and while scrolling through the whole text a screen at a time.
// Usage: bench_page_source <page.html> [MB] (a generated page is written there first,
// the same one release 1.0.6's bench made), or bench_page_source --real <page.html>.
#include "browser/BrowserSession.h"
#include "ui/Renderer.h"
#include "web/HtmlView.h"
#include "source/PageSourceTab.h"
#include "core/settings/modDefenitions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <glibmm/main.h>
#include <gtkmm/application.h>
#include <gtkmm/window.h>
#include <sstream>

namespace {
using Clock = std::chrono::steady_clock;

std::string generatePage(int megabytes)
{
    std::string page = "<!DOCTYPE html>\n<html><head><title>Generated</title>\n";
    int tags = 0;
    for (int i = 0; tags < 68000 * megabytes; ++i) {
        if (i % 500 == 0) {
            page += "<script>for (var i = 0; i < 10; i++) { if (i < 3 && i > 1) console.log('<b>'); }</script>\n";
            tags += 2;
        }
        const std::string n = std::to_string(i);
        page += "<div class=\"row r" + n + "\"><span>item " + n + "</span> <a href=\"/p/" + n + "\">link</a></div>\n";
        tags += 6;
    }
    page += "</body></html>\n";
    return page;
}

// Notes every turn of the main loop until stop(), which gives the longest time between two.
class GapWatch {
public:
    GapWatch()
    {
        m_last = Clock::now();
        m_source = Glib::signal_timeout().connect([this] {
            note();
            return true;
        }, 1);
    }
    double stop()
    {
        note();
        m_source.disconnect();
        return m_longest;
    }

private:
    void note()
    {
        const auto now = Clock::now();
        m_longest = std::max(m_longest, std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
    }
    sigc::connection m_source;
    Clock::time_point m_last;
    double m_longest = 0;
};

void spinUntil(const std::function<bool()> &done, double seconds = 120)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && Clock::now() < end)
        Glib::MainContext::get_default()->iteration(true);
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
}

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const bool real = std::string(argv[1]) == "--real";
    if (real && argc < 3)
        return 2;
    const std::string path = argv[real ? 2 : 1];
    std::string page;
    if (real) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        page = bytes.str();
    } else {
        page = generatePage(argc > 2 ? std::max(1, std::atoi(argv[2])) : 1);
        std::ofstream(path, std::ios::binary) << page;
    }
    int status = 0;
    auto app = Gtk::Application::create("org.kestrova.Vantorell.bench.pagesource", Gio::Application::Flags::NON_UNIQUE);
    app->signal_activate().connect([&] {
        ChooseRenderer(); // drawn as the program draws on this display
        State().TagColor = 255;
        State().AutoColorCode = true;
        auto *window = new Gtk::Window;
        app->add_window(*window);
        auto *view = new HtmlView;
        auto *tab = Gtk::make_managed<PageSourceTab>(*window, *view);
        window->set_child(*tab);
        window->set_default_size(1000, 700);
        window->present();
        spinUntil([&] { return window->get_mapped(); });
        bool loaded = false;
        view->DocumentComplete.connect([&](const std::string &) { loaded = true; });
        view->Navigate2(path);
        spinUntil([&] { return loaded; });
        if (!loaded) {
            std::printf("the page did not load\n");
            status = 1;
            app->quit();
            return;
        }
        bool coloured = false;
        tab->ColorCodingFinished.connect([&] { coloured = true; });
        // A page of the text a screen at a time, each drawn before the next.
        const auto scrollThrough = [&](int jumps) {
            bool drawn = false;
            const guint tick = tab->RTBPageSource->add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock> &) {
                drawn = true;
                return true;
            });
            auto buffer = tab->RTBPageSource->get_buffer();
            const int lines = buffer->get_line_count();
            const int screen = std::max(1, lines / jumps);
            GapWatch gaps;
            for (int line = 0; line < lines; line += screen) {
                drawn = false;
                auto at = buffer->get_iter_at_line(line);
                tab->RTBPageSource->scroll_to(at, 0.0, 0.0, 0.0);
                spinUntil([&] { return drawn; }, 5);
            }
            tab->RTBPageSource->remove_tick_callback(tick);
            return gaps.stop();
        };

        // One fill and a few screens first, untimed: the first drawing of each kind of thing
        // sets the renderer up once per process (fonts and glyph caches; with OpenGL drawn in
        // software, compiled shaders too), which is not the editor's time.
        double coldGap = 0;
        {
            GapWatch gaps;
            tab->GetPageSource();
            spinUntil([&] { return coloured; });
            coldGap = gaps.stop();
            coldGap = std::max(coldGap, scrollThrough(10));
        }

        // Three timed runs of some work, each begun after its set-up: the median, and the
        // longest wait of any run.
        const auto timed = [&](const std::function<void()> &setUp, const std::function<void()> &work) {
            std::vector<double> times;
            double gap = 0;
            for (int run = 0; run < 3; ++run) {
                setUp();
                coloured = false;
                GapWatch gaps;
                const auto start = Clock::now();
                work();
                spinUntil([&] { return coloured; });
                times.push_back(msSince(start));
                gap = std::max(gap, gaps.stop());
            }
            std::sort(times.begin(), times.end());
            return std::pair(times[1], gap);
        };

        // Fetched, filled and coloured as it goes.
        const auto [fill, fillGap] = timed([] {}, [&] { tab->GetPageSource(); });

        // Scrolling from the top to the end in 200 jumps.
        const double scrollGap = scrollThrough(200);

        // A pass alone over the text as it came, uncoloured.
        const std::vector<TextRun> plain = {{tab->Text(), false, 0}};
        const auto [pass, passGap] = timed(
            [&] {
                tab->SetRuns(plain);
                spinUntil([] { return !Glib::MainContext::get_default()->pending(); }, 30);
            },
            [&] { tab->ColorCodeTags(); });
        std::printf("page: %zu bytes\nGetPageSource fills and colours the editor: %.0f ms, longest time between main loop turns: %.1f ms\n"
                    "scrolling through the text: longest time between main loop turns: %.1f ms\n"
                    "ColorCodeTags: %.0f ms, longest time between main loop turns: %.1f ms\n"
                    "the untimed first fill and scroll of the process: longest time between main loop turns: %.1f ms\n",
                    page.size(), fill, fillGap, scrollGap, pass, passGap, coldGap);
        delete view;
        app->quit();
    });
    app->run(1, argv);
    return status;
}
