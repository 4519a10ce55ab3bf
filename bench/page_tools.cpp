// The Page Tools tab on the pages release 1.0.6's bench (bench_pagetools) made: the
// all-elements listing of about 70,000 elements, the links listing of 20,000 links, and on
// a page of about 8 MB and 180,000 elements the all-elements listing and the preview of its
// root element. Each time runs from the command to the list filled (the preview: to the
// preview holding the whole markup), through the real tab and the real engine, with the
// page settled first as it is by the time anybody clicks.
// Usage: bench_page_tools (on a display; bench/page-tools.sh gives it one)
#include "core/desktop/AppPath.h"
#include "web/HtmlView.h"
#include "pagetools/PageToolsTab.h"

#include <glibmm/main.h>
#include <gtkmm/application.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void waitFor(const std::function<bool()> &done)
{
    const auto end = Clock::now() + std::chrono::seconds(120);
    while (!done() && Clock::now() < end)
        g_main_context_iteration(nullptr, TRUE);
}

std::string writePage(const std::string &folder, const char *name, const std::string &page)
{
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << page;
    return path;
}

void load(HtmlView &view, const std::string &path)
{
    bool loaded = false;
    auto c = view.DocumentComplete.connect([&](const std::string &) { loaded = true; });
    view.Navigate2(path);
    waitFor([&] { return loaded; });
    c.disconnect();
    // Settled: a script that does nothing comes back at once, twice in a row.
    const auto settling = Clock::now();
    for (int quick = 0; quick < 2 && msSince(settling) < 10000;) {
        bool answered = false;
        const auto trip = Clock::now();
        view.RunInOwnWorld("return 0;", [&](JSCValue *) { answered = true; });
        waitFor([&] { return answered; });
        quick = msSince(trip) < 20 ? quick + 1 : 0;
    }
}

double timeListing(HtmlView &view, PageToolsTab &tools, const std::string &path, int command)
{
    load(view, path);
    bool listed = false;
    auto c = tools.ListingFinished.connect([&](int) { listed = true; });
    const auto start = Clock::now();
    tools.PageToolsCommand(command);
    waitFor([&] { return listed; });
    // The list has drawn its first rows.
    for (int turn = 0; turn < 3; ++turn)
        g_main_context_iteration(nullptr, FALSE);
    c.disconnect();
    return msSince(start);
}

// The root element (the whole markup) previewed, as choosing the first entry does, until
// the preview holds all of it.
double timeRootPreview(PageToolsTab &tools)
{
    waitFor([&] { return tools.WB2.LocationURL() == "about:blank" && !tools.WB2.Busy(); });
    const std::string root = tools.lstValues.value(0);
    const auto start = Clock::now();
    bool shown = false;
    auto c = tools.PreviewShown.connect([&] { shown = true; });
    tools.Select(0);
    waitFor([&] { return shown; });
    c.disconnect();
    // Laid out: a script in the preview comes back after the layout the text asked for.
    bool answered = false;
    tools.WB2.RunInOwnWorld("return document.body.getBoundingClientRect().height;", [&](JSCValue *) { answered = true; });
    waitFor([&] { return answered; });
    return msSince(start);
}
} // namespace

int main(int argc, char **argv)
{
    SetAppPathOverride(KV_BENCH_STAGE_DIR);
    auto app = Gtk::Application::create("org.kestrova.bench.pagetools", Gio::Application::Flags::NON_UNIQUE);
    app->register_application();
    (void)argc;
    (void)argv;
    const std::string dir = std::filesystem::temp_directory_path().string() + "/kv-bench-pagetools";
    std::filesystem::create_directories(dir);
    Gtk::Window window;
    window.set_default_size(1000, 700);
    HtmlView view;
    auto *tools = Gtk::make_managed<PageToolsTab>(view, [](const std::string &) {});
    window.set_child(*tools);
    window.present();

    std::string elements = "<html><body>";
    for (int i = 0; i < 23300; ++i)
        elements += "<div><span>cell " + std::to_string(i) + "</span><b>x</b></div>\n";
    elements += "</body></html>";
    const double allMs = timeListing(view, *tools, writePage(dir, "elements.html", elements), 3);
    std::printf("all elements: %zu entries in %.0f ms\n", tools->EntryCount(), allMs);

    std::string links = "<html><body>";
    for (int i = 0; i < 20000; ++i)
        links += "<a href=\"/page" + std::to_string(i) + ".html\">link</a>\n";
    links += "</body></html>";
    const double linksMs = timeListing(view, *tools, writePage(dir, "links.html", links), 1);
    std::printf("links: %zu entries in %.0f ms\n", tools->EntryCount(), linksMs);

    std::string big = "<html><head><title>Big</title></head><body>";
    for (int i = 0; i < 30000; ++i)
        big += "<div class=\"row r" + std::to_string(i) + "\"><p>item " + std::to_string(i)
            + " with some text to read, as documentation pages have it, and a little more text here"
              " so that the page grows to its real size</p><span>x</span><a href=\"/p/" + std::to_string(i)
            + "\">link to page " + std::to_string(i) + "</a><b>bold</b><i>it</i></div>\n";
    big += "</body></html>";
    const double bigMs = timeListing(view, *tools, writePage(dir, "big.html", big), 3);
    std::printf("big page: %zu bytes, all elements: %zu entries in %.0f ms\n", big.size(), tools->EntryCount(), bigMs);
    const size_t rootLength = tools->lstValues.value(0).size();
    const double previewMs = timeRootPreview(*tools);
    std::printf("preview of the root element (%zu bytes): %.0f ms\n", rootLength, previewMs);
    std::filesystem::remove_all(dir);
    return 0;
}
