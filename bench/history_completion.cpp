// The address bar's completion over a history of 100,000 pages, as the window runs it: each
// key typed into a real GTK entry, the list below it filled from the database, and the main
// loop let through until the list is drawn. Prints the time per key press (median, slowest).
//   bench_history_completion [pages]
#include "core/history/History.h"
#include "browser/AddressCompletion.h"
#include "core/history/HistoryService.h"
#include "browser/BrowserSession.h"
#include "ui/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <glibmm/main.h>
#include <gtkmm/application.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>
#include <random>

namespace {
std::string word(std::mt19937 &random)
{
    static const char *const parts[] = {"news", "shop", "mail", "wiki", "cook", "bank", "map", "film", "code", "art",
                                        "sport", "home", "tech", "game", "music", "book", "travel", "health", "data", "photo"};
    std::uniform_int_distribution<int> pick(0, 19), number(0, 999);
    return std::string(parts[pick(random)]) + parts[pick(random)] + std::to_string(number(random));
}

void fill(History &history, int pages)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> visits(1, 40);
    const int64_t now = History::Now();
    for (int i = 0; i < pages; ++i) {
        const std::string host = word(random) + (i % 3 ? ".example.com" : ".example.org");
        const std::string address = (i % 4 ? "https://www." : "http://") + host + "/" + word(random) + "/page" + std::to_string(i);
        const std::string title = "The " + word(random) + " page about " + word(random);
        for (int v = visits(random) % 3; v >= 0; --v)
            history.Visit(address, title, now - int64_t(i) * 1000000);
    }
}
}

int main(int argc, char *argv[])
{
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const auto folder = std::filesystem::temp_directory_path() / ("kv-bench-history-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "History.sqlite").string();
    int status = 0;
    {
        History history(path);
        if (!history.ok()) {
            std::fprintf(stderr, "no database: %s\n", history.error().c_str());
            return 1;
        }
        history.Visit("https://warm.example/", "Warm"); // the first write makes the files
        const auto t0 = std::chrono::steady_clock::now();
        fill(history, pages);
        const double fillSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("history: %lld pages (filled in %.1f s)\n", static_cast<long long>(history.Count()), fillSeconds);

        auto app = Gtk::Application::create("org.kestrova.Vantorell.bench.history", Gio::Application::Flags::NON_UNIQUE);
        app->signal_activate().connect([&] {
            ChooseRenderer(); // drawn as the program draws on this display
            auto *window = new Gtk::Window;
            app->add_window(*window);
            auto *box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
            auto *entry = Gtk::make_managed<Gtk::Entry>();
            box->append(*entry);
            auto *page = Gtk::make_managed<Gtk::Overlay>();
            page->set_child(*Gtk::make_managed<Gtk::Label>("The page"));
            page->set_vexpand(true);
            box->append(*page);
            window->set_child(*box);
            window->set_default_size(900, 600);
            window->present();
            // The window is up before anything is measured.
            while (!window->get_mapped() || Glib::MainContext::get_default()->pending())
                Glib::MainContext::get_default()->iteration(true);
            static const bool off = std::getenv("KV_BENCH_NO_LIST") != nullptr;
            HistoryService service(history);
            auto completion = std::make_shared<AddressCompletion>(*entry, *page, service, [] { return !off; }, [](const std::string &) {});
            // The index is read on the history's own thread; the longest turn of the window's
            // main loop meanwhile is how long the window is held up by it.
            double longestSlice = 0;
            const auto indexStart = std::chrono::steady_clock::now();
            const guint tick = g_timeout_add(1, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
            while (!history.IndexComplete()) {
                const auto s0 = std::chrono::steady_clock::now();
                Glib::MainContext::get_default()->iteration(true);
                longestSlice = std::max(longestSlice, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count());
            }
            g_source_remove(tick);
            // A person starts typing a moment after the window opened: the main loop runs
            // on for half a second first.
            const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            while (std::chrono::steady_clock::now() < settle)
                if (!Glib::MainContext::get_default()->iteration(false))
                    g_usleep(1000);
            std::printf("index: %.1f MB, read in %.0f ms in slices of %zu pages on the history's thread; the window's longest turn meanwhile %.2f ms\n", history.IndexBytes() / 1048576.0,
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - indexStart).count(),
                        AddressCompletion::IndexSlice, longestSlice);
            // What people type: a host, a word of a title, a full address, and text that
            // matches nothing (every page is looked at).
            const char *const typed[] = {"newsshop", "the cook", "www.mailwiki12", "zzzq nothing", "https://www.art", "travel"};
            std::vector<double> perKey;
            size_t offered = 0;
            for (const char *text : typed) {
                entry->set_text("");
                const std::string t = text;
                for (size_t n = 1; n <= t.size(); ++n) {
                    const auto start = std::chrono::steady_clock::now();
                    int position = int(n - 1);
                    entry->insert_text(t.substr(n - 1, 1), 1, position); // the key's character
                    // Until the list is laid out and drawn.
                    while (Glib::MainContext::get_default()->iteration(false)) {
                    }
                    perKey.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                    if (std::getenv("KV_BENCH_VERBOSE")) {
                        const auto q0 = std::chrono::steady_clock::now();
                        const size_t found = history.CompleteFromIndex(entry->get_text(), AddressCompletion::MaxOffered).size();
                        std::printf("  %-20s %7.2f ms (query alone %6.2f ms, %zu found)\n", std::string(entry->get_text()).c_str(), perKey.back(),
                                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - q0).count(), found);
                    }
                }
                offered += completion->Update();
            }
            std::sort(perKey.begin(), perKey.end());
            const double median = perKey[perKey.size() / 2], slowest = perKey.back();
            std::printf("completion per key press over %d key presses: median %.2f ms, slowest %.2f ms (target 50 ms: ratio %.3f); %zu pages offered at the ends\n",
                        int(perKey.size()), median, slowest, slowest / 50.0, offered);
            status = slowest < 50.0 ? 0 : 3;
            app->quit();
        });
        app->run(1, argv);
    }
    std::filesystem::remove_all(folder);
    return status;
}
