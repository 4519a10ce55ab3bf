// The browser window with the real engine: layout at every desktop font size, what the
// address box and the status bar say, and a web process that dies.
#include "support/BrowserState.h"
#include "support/GtkTest.h"
#include "support/TinyHttpServer.h"

#include "core/desktop/AppPath.h"
#include "browser/BrowserSession.h"
#include "ui/Renderer.h"
#include "web/CertificateError.h"
#include "ui/MessageBox.h"
#include "browser/OpenDialog.h"
#include "browser/PageCommands.h"
#include "ui/SoundCues.h"
#include "update/frmCheckForUpdates.h"
#include "favorites/frmFavorites.h"
#include "settings/frmOptions.h"
#include "accessories/frmSplash.h"
#include "web/HelpWindow.h"
#include "browser/frmTabs.h"
#include "core/settings/modDefenitions.h"
#include "core/settings/modSaveSettings.h"
#include "core/downloads/FileTypeTable.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/Twips.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

namespace {
// The fixture owns the windows its tests open: open() lists them and TearDown deletes what is
// still listed. A test that deletes a window itself must take it off the list, or it would be
// deleted twice.
class BrowserWindow : public GtkTest {
protected:
    void SetUp() override
    {
        ChooseRenderer(); // as the program does before its first window
        FreshBrowserState();
    }
    // The list is emptied after the deletions so that no dangling pointers remain, and settle()
    // lets whatever the deletions set going run its course before the next test.
    void TearDown() override
    {
        for (frmTabs *w : windows)
            delete w;
        windows.clear();
        settle();
    }
    // The window is listed before the wait, so TearDown deletes it even if it never appears.
    // present() only asks for the window; it is mapped and given a size later, from the main loop.
    // EXPECT is used because ASSERT cannot return from a function with a result.
    frmTabs *open()
    {
        auto *w = new frmTabs;
        windows.push_back(w);
        w->present();
        EXPECT_TRUE(waitFor([w] { return w->get_mapped() && w->WB.widget().get_width() > 0; }));
        return w;
    }
    // Waits until the view has finished with whatever it was loading.
    bool loaded(frmTabs *w, const std::string &uri)
    {
        // Both conditions are needed: the address alone may match while the page is still loading,
        // and an idle view alone may simply not have begun.
        return waitFor([&] { return w->WB.LocationURL() == uri && !w->WB.Busy(); });
    }
    std::vector<frmTabs *> windows;
};

// Gives the widget's rectangle in the window's coordinates, so that rectangles of widgets with
// different parents can be compared. If GTK cannot compute it, the test is marked as failed, with
// the widget's name.
graphene_rect_t boundsIn(Gtk::Widget &widget, Gtk::Widget &window)
{
    graphene_rect_t r{};
    EXPECT_TRUE(gtk_widget_compute_bounds(widget.gobj(), window.gobj(), &r)) << widget.get_name();
    return r;
}

// The comparisons are strict, so edges that merely touch do not overlap: spans 0 to 10 and 10 to
// 20 fail at 10 < 10.
bool overlap(const graphene_rect_t &a, const graphene_rect_t &b)
{
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width
        && a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

// Nothing is cut: a control with text got at least the height of a line in its own font,
// a picture button the whole of its picture.
bool whole(Gtk::Widget &widget)
{
    if (widget.get_name() == "frmBanner")
        return true; // a strip of fixed height onto the banner page, whatever the font
    // Applies to picture buttons. A button whose child is not an image leaves the pointer null and
    // counts as not whole.
    if (auto *button = dynamic_cast<Gtk::Button *>(&widget)) {
        auto *picture = dynamic_cast<Gtk::Image *>(button->get_child());
        return picture && picture->get_height() >= picture->get_pixel_size();
    }
    int width = 0, height = 0;
    // The ring above the A and the tail of the g make the sample reach high and low in the line.
    // It is laid out with the widget's own font, so the needed height grows with the desktop font.
    widget.create_pango_layout("Åg")->get_pixel_size(width, height);
    return widget.get_height() >= height;
}

TEST_F(BrowserWindow, NothingOverlapsOrIsCutAtAnyDesktopFontSize)
{
    for (int points : {9, 11, 14, 18}) {
        // Set before the window opens, so that it is built and first laid out with this font.
        Gtk::Settings::get_default()->property_gtk_font_name() = "DejaVu Sans " + std::to_string(points);
        frmTabs *w = open();
        SCOPED_TRACE(points);
        // Top to bottom: menu bar, banner band, tab strip, toolbar, page, status bar.
        std::vector<Gtk::Widget *> rows = {w->menuBar, &w->frmBanner};
        for (int tab = 0; tab < 4; ++tab)
            rows.push_back(w->TB.get_tab_label(*w->TB.get_nth_page(tab)));
        std::vector<Gtk::Widget *> toolbar = {&w->picOnline, &w->picSecure, &w->picBack, &w->picRefresh,
                                              &w->picStop, &w->picForward, &w->txtURL, &w->picGo};
        // The order matters further down: the menu bar and banner come first, so index 2 is the
        // first of the four tab labels.
        std::vector<Gtk::Widget *> all = rows;
        all.insert(all.end(), toolbar.begin(), toolbar.end());
        all.push_back(&w->WB.widget());
        all.push_back(&w->SB);
        // Laid out for this font once the window's frame clock has had its turns.
        waitFor([&] { return std::all_of(all.begin(), all.end(), [](Gtk::Widget *x) { return whole(*x); }); }, 5000);
        // The result of the wait is not checked, because the loop tells by name which widget is
        // too small. Starting j at i + 1 compares each pair once: 6 rows, 8 toolbar controls, the
        // page and the status bar are 16 widgets, hence 120 pairs.
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_TRUE(whole(*all[i])) << all[i]->get_name() << " " << all[i]->get_height();
            const auto a = boundsIn(*all[i], *w);
            EXPECT_GE(a.origin.x, 0);
            // Half a pixel is allowed because computed bounds can be fractions.
            EXPECT_LE(a.origin.x + a.size.width, w->get_width() + 0.5) << all[i]->get_name();
            for (size_t j = i + 1; j < all.size(); ++j)
                EXPECT_FALSE(overlap(a, boundsIn(*all[j], *w))) << all[i]->get_name() << " and " << all[j]->get_name();
        }
        // The tab strip lies between the banner and the toolbar.
        const auto tabs = boundsIn(*rows[2], *w), bar = boundsIn(w->txtURL, *w), banner = boundsIn(w->frmBanner, *w);
        EXPECT_LE(banner.origin.y + banner.size.height, tabs.origin.y);
        EXPECT_LE(tabs.origin.y + tabs.size.height, bar.origin.y);
        // Deleted here so that the next font size starts with no other window open; the list is
        // cleared so TearDown does not delete it again.
        delete w;
        windows.clear();
        settle();
    }
    // The font setting belongs to the whole process and would carry over into the tests that
    // follow.
    Gtk::Settings::get_default()->reset_property("gtk-font-name");
}

// The suite's own X server has no graphics card: OpenGL there is drawn in software, and the
// windows are drawn with cairo instead.
TEST_F(BrowserWindow, WithoutAGraphicsCardWindowsAreDrawnWithCairo)
{
    frmTabs *w = open();
    // The renderer exists only once the window has been realized, which open() has seen to. The
    // type is compared by name.
    GskRenderer *renderer = gtk_native_get_renderer(GTK_NATIVE(w->gobj()));
    ASSERT_NE(renderer, nullptr);
    EXPECT_STREQ(G_OBJECT_TYPE_NAME(renderer), "GskCairoRenderer");
}

// A renderer the user chose is theirs, even where cairo would be chosen for them. (GTK reads
// the variable once per process, at its first window, so what is checked is what it will read.)
TEST_F(BrowserWindow, AUsersRendererIsLeftAlone)
{
    const std::string before = g_getenv("GSK_RENDERER") ? g_getenv("GSK_RENDERER") : "";
    for (const char *chosen : {"gl", "vulkan", "cairo"}) {
        g_setenv("GSK_RENDERER", chosen, TRUE);
        ChooseRenderer();
        EXPECT_STREQ(g_getenv("GSK_RENDERER"), chosen);
    }
    g_setenv("GSK_RENDERER", before.c_str(), TRUE);
}

TEST_F(BrowserWindow, APageCannotDressItselfInAnotherAddress)
{
    TinyHttpServer server;
    // The attack: the page starts loads that replace nothing (no content, or no answer at
    // all) to an address that looks like another site's.
    server.set("/nocontent", {204, "text/html", ""});
    server.set("/never", {200, "text/html", "", true});
    for (const std::string target : {"/nocontent", "/never"}) {
        SCOPED_TRACE(target);
        server.set("/attack", {200, "text/html",
                               "<html><head><title>Attack</title></head><body><script>"
                               "setTimeout(function(){location.href='" + target + "?bank.example/login';},50);"
                               "</script></body></html>"});
        frmTabs *w = open();
        w->txtURL.set_text(server.url("/attack"));
        w->GoToAddress();
        ASSERT_TRUE(loaded(w, server.url("/attack")));
        ASSERT_TRUE(waitFor([&] { return server.wasAsked(target + "?bank.example/login"); }));
        if (target == "/nocontent") {
            ASSERT_TRUE(waitFor([&] { return !w->WB.Busy(); }));
        }
        // The answer never comes (or is nothing): the window keeps showing the page it shows,
        // for longer than the load takes to be started and shown.
        EXPECT_TRUE(holdsFor(1500, [&] {
            return w->txtURL.get_text().raw() == server.url("/attack") && w->get_title().raw() == "Kestrova Vantorell - Attack";
        })) << w->txtURL.get_text().raw() << " | " << w->get_title().raw();
    }
}

TEST_F(BrowserWindow, TypedAddressesShowAtOnceAndFailuresSaySo)
{
    TinyHttpServer server;
    server.set("/slow", {200, "text/html", "", true});
    frmTabs *w = open();
    w->txtURL.set_text(server.url("/slow"));
    w->GoToAddress();
    ASSERT_TRUE(waitFor([&] { return server.wasAsked("/slow"); }));
    EXPECT_EQ(w->txtURL.get_text().raw(), server.url("/slow"));
    // While the answer does not come, the status bar says what is loading.
    EXPECT_TRUE(waitFor([&] { return w->statusText().rfind("Downloading page... " + server.url("/slow"), 0) == 0; }))
        << w->statusText();
    EXPECT_EQ(w->txtURL.get_text().raw(), server.url("/slow"));

    // A port nobody listens on: the status bar tells why, never "Document complete.".
    int closedPort = 0;
    {
        TinyHttpServer gone;
        closedPort = gone.port();
    }
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
    w->txtURL.set_text(closed);
    w->GoToAddress();
    ASSERT_TRUE(waitFor([&] { return w->statusText().rfind("Could not open " + closed + ": ", 0) == 0; }))
        << w->statusText();
    // and it stays, for longer than the engine takes to end the failed load, with the address
    // as typed in the box, to be mended.
    EXPECT_TRUE(holdsFor(1000, [&] { return w->statusText().rfind("Could not open", 0) == 0; })) << w->statusText();
    EXPECT_EQ(w->txtURL.get_text().raw(), closed);

    // Stopped (Esc) while it loads: said so, never "Document complete.".
    ASSERT_TRUE(waitFor([&] { return !w->WB.Busy(); })); // the page that says why is in
    w->txtURL.set_text(server.url("/slow"));
    w->GoToAddress();
    ASSERT_TRUE(waitFor([&] { return w->statusText().rfind("Downloading page... " + server.url("/slow"), 0) == 0; }))
        << w->statusText();
    w->WB.Stop();
    EXPECT_TRUE(waitFor([&] { return w->statusText() == "Stopped."; })) << w->statusText();
    EXPECT_TRUE(holdsFor(1000, [&] { return w->statusText() == "Stopped."; })) << w->statusText();
    // Offline, nothing is loaded, and the status bar says so.
    w->OfflineBrowsing();
    const std::string elsewhere = server.url("/elsewhere");
    w->txtURL.set_text(elsewhere);
    w->GoToAddress();
    EXPECT_TRUE(waitFor([&] { return w->statusText() == "Offline: " + elsewhere + " was not loaded."; })) << w->statusText();
    EXPECT_TRUE(holdsFor(1000, [&] { return w->statusText() == "Offline: " + elsewhere + " was not loaded."; })) << w->statusText();
    EXPECT_EQ(w->txtURL.get_text().raw(), elsewhere);
    EXPECT_FALSE(server.wasAsked("/elsewhere"));
    w->OfflineBrowsing();
    // A port the engine never connects to (a mail port, say) is told as well.
    const std::string restricted = "http://127.0.0.1:25/";
    w->txtURL.set_text(restricted);
    w->GoToAddress();
    ASSERT_TRUE(waitFor([&] { return w->statusText().rfind("Could not open " + restricted + ": ", 0) == 0; }))
        << w->statusText();
    EXPECT_TRUE(holdsFor(1000, [&] { return w->statusText().rfind("Could not open", 0) == 0; })) << w->statusText();
}

TEST_F(BrowserWindow, TheStartPageIsLocalAndComplete)
{
    // With no address from the command line, the window opens its own start page.
    State().CommandLineURL.clear();
    frmTabs *w = open();
    ASSERT_TRUE(waitFor([&] { return w->get_title() == "Kestrova Vantorell - Welcome to Kestrova Vantorell" && !w->WB.Busy(); }));
    EXPECT_EQ(w->WB.LocationURL().rfind("file://", 0), 0u);
    EXPECT_EQ(w->statusText(), "Document complete.");
}

// The parent of a process, from /proc.
pid_t parentOf(pid_t pid)
{
    // The line looks like "PPid:" followed by a tab and the number. Five characters are skipped
    // and atoi passes over the tab. A process that has ended meanwhile has no readable file and
    // gives 0, which ends the climb in webProcesses.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    while (std::getline(status, field))
        if (field.rfind("PPid:", 0) == 0)
            return pid_t(std::atoi(field.c_str() + 5));
    return 0;
}

// The web processes of this test program (inside the engine's sandbox, so a few levels down).
std::vector<pid_t> webProcesses()
{
    std::vector<pid_t> found;
    DIR *proc = ::opendir("/proc");
    // If /proc cannot be opened, the loop gets a null entry at once and the list stays empty.
    while (dirent *entry = proc ? ::readdir(proc) : nullptr) {
        // Names that are not numbers, such as "self", become 0 and are skipped.
        const pid_t pid = pid_t(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream command("/proc/" + std::string(entry->d_name) + "/cmdline");
        std::string program;
        // The arguments in cmdline are separated by zero bytes, so reading up to the first one
        // gives the program's path alone.
        std::getline(command, program, '\0');
        // "/WebKitWebProcess" has 17 characters. The length is tested first because size() - 17
        // would wrap around for a shorter path.
        if (program.size() < 17 || program.compare(program.size() - 17, 17, "/WebKitWebProcess") != 0)
            continue;
        // Climbs from parent to parent until it meets this test program. Reaching process 1, or 0
        // for an unreadable one, means the process belongs to someone else and it is left out.
        for (pid_t up = parentOf(pid); up > 1; up = parentOf(up))
            if (up == ::getpid()) {
                found.push_back(pid);
                break;
            }
    }
    if (proc)
        ::closedir(proc);
    return found;
}

TEST_F(BrowserWindow, ACrashedPageShowsStoppedWorkingAndIsNotReloadedByItself)
{
    TinyHttpServer server;
    server.set("/page", {200, "text/html", "<html><head><title>Page</title></head><body>x</body></html>"});
    frmTabs *w = open();
    w->txtURL.set_text(server.url("/page"));
    w->GoToAddress();
    ASSERT_TRUE(loaded(w, server.url("/page")));
    const size_t asked = server.requests().size();
    const std::vector<pid_t> before = webProcesses();
    ASSERT_FALSE(before.empty());
    for (pid_t pid : before)
        ::kill(pid, SIGKILL);
    ASSERT_TRUE(waitFor([&] { return w->get_title() == "Kestrova Vantorell - This page stopped working"; }));
    // A reload would reach the server in milliseconds.
    EXPECT_TRUE(holdsFor(2000, [&] { return server.requests().size() == asked; })) << "reloaded without being asked";
    EXPECT_EQ(w->txtURL.get_text().raw(), server.url("/page"));
    // Asked, it loads the page again.
    w->WB.Refresh();
    EXPECT_TRUE(waitFor([&] { return w->get_title() == "Kestrova Vantorell - Page"; }));
    EXPECT_EQ(server.requests().size(), asked + 1);
}
} // namespace

namespace {
TEST_F(BrowserWindow, AFileTheViewCannotShowIsAskedAboutAndNothingIsSavedMeanwhile)
{
    TinyHttpServer server;
    server.set("/file.bin", {200, "application/octet-stream", std::string(4096, 'x')});
    server.set("/page", {200, "text/html", "<html><head><title>Page</title></head><body>"
                                           "<a id=a download href='/file.bin'>file</a></body></html>"});
    frmTabs *w = open();
    const auto downloadDialogs = [] {
        std::vector<Gtk::Window *> found;
        for (Gtk::Window *top : Gtk::Window::list_toplevels())
            if (top->get_mapped() && top->get_title() == "File Download")
                found.push_back(top);
        return found;
    };
    const auto closeAll = [&] {
        for (Gtk::Window *dialog : downloadDialogs())
            dialog->close();
        return waitFor([&] { return downloadDialogs().empty(); });
    };
    w->txtURL.set_text(server.url("/file.bin"));
    w->GoToAddress();
    ASSERT_TRUE(waitFor([&] { return downloadDialogs().size() == 1; })) << w->statusText();
    // The address bar goes back to the page on screen, which the download did not replace.
    EXPECT_TRUE(waitFor([&] { return w->txtURL.get_text().raw() == w->WB.LocationURL(); })) << w->txtURL.get_text().raw();
    ASSERT_TRUE(closeAll());
    // A link with the download attribute, followed.
    w->txtURL.set_text(server.url("/page"));
    w->GoToAddress();
    ASSERT_TRUE(waitFor([&] { return w->get_title() == "Kestrova Vantorell - Page" && !w->WB.Busy(); }));
    webkit_web_view_evaluate_javascript(w->WB.view(), "document.getElementById('a').click()", -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
    ASSERT_TRUE(waitFor([&] { return downloadDialogs().size() == 1; })) << w->statusText();
    // 4 KB from this machine would be saved in milliseconds.
    const std::string downloads = HomeFolder() + "/Downloads";
    EXPECT_TRUE(holdsFor(1000, [&] {
        std::error_code error;
        return !std::filesystem::exists(downloads) || std::filesystem::is_empty(downloads, error);
    }));
    ASSERT_TRUE(closeAll());
}
} // namespace

namespace {
TEST_F(BrowserWindow, PrintPreviewShowsThePagePrintedToPdf)
{
    TinyHttpServer server;
    server.set("/page", {200, "text/html", "<html><head><title>Page</title></head><body><h1>Printed words</h1></body></html>"});
    frmTabs *w = open();
    w->txtURL.set_text(server.url("/page"));
    w->GoToAddress();
    ASSERT_TRUE(waitFor([&] { return w->get_title() == "Kestrova Vantorell - Page" && !w->WB.Busy(); }));
    // Receives the message if the preview cannot be made. The wait below also ends on it, so a
    // failure shows its reason instead of running into the time-out.
    std::string told;
    ShowPrintPreview(*w, w->WB.view(), [&](const std::string &t) { told = t; });
    Gtk::Window *preview = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (Gtk::Window *top : Gtk::Window::list_toplevels())
            if (top->get_title() == "Print Preview" && top->get_visible())
                preview = top;
        return preview != nullptr || !told.empty();
    })) << told;
    ASSERT_TRUE(preview) << told;
    // The PDF it shows is in the cache, begins as a PDF does, and goes with the window.
    std::string pdf;
    // Keeps the path of the last entry found, so the test relies on the folder holding this
    // preview and nothing else.
    for (const auto &entry : std::filesystem::directory_iterator(CacheHome() + "/kestrova-vantorell/preview"))
        pdf = entry.path().string();
    std::ifstream file(pdf, std::ios::binary);
    // Starts as five zero bytes: if the file cannot be read, the comparison fails instead of
    // seeing leftovers.
    std::string head(5, '\0');
    file.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    preview->close();
    // Waited for, because the file need not be gone at the moment close() returns.
    EXPECT_TRUE(waitFor([&] { return !std::filesystem::exists(pdf); }));
}
} // namespace

namespace {
// Names a control in failure messages by the text it shows, or by its GTK type if it is neither a
// label nor an entry.
std::string describe(Gtk::Widget &w)
{
    if (auto *label = dynamic_cast<Gtk::Label *>(&w))
        return "label \"" + std::string(label->get_text()) + "\"";
    if (auto *entry = dynamic_cast<Gtk::Entry *>(&w))
        return "entry \"" + std::string(entry->get_text()) + "\"";
    return G_OBJECT_TYPE_NAME(w.gobj());
}

// The controls with text a window shows.
std::vector<Gtk::Widget *> controlsOf(Gtk::Window &window)
{
    std::vector<Gtk::Widget *> controls;
    // A std::function, since a lambda can call itself only through a variable that already has a
    // type.
    std::function<void(Gtk::Widget &)> walk = [&](Gtk::Widget &w) {
        if (!w.get_mapped() || !w.get_child_visible()) // hidden, or a page not in front
            return;
        if (dynamic_cast<Gtk::Label *>(&w) || dynamic_cast<Gtk::Entry *>(&w)) {
            // The walk stops at a label or an entry. The text widget inside an entry would
            // otherwise be listed too and be reported as lying over its own parent.
            controls.push_back(&w);
            return;
        }
        for (Gtk::Widget *child = w.get_first_child(); child; child = child->get_next_sibling())
            walk(*child);
    };
    walk(window);
    return controls;
}

// Every control with text in a window: none cut, none over another (once the window has
// been laid out for what it shows now).
void expectLaidOut(Gtk::Window &window)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Runs the main loop until each listed control has a height, for three seconds at most. The
    // list is built anew in each round, because controls may appear or go meanwhile. When the loop
    // has nothing to do, a sleep of 2 ms keeps the wait from using the processor fully.
    for (auto shown = controlsOf(window);
         !std::all_of(shown.begin(), shown.end(), [](Gtk::Widget *w) { return w->get_height() > 0; })
         && std::chrono::steady_clock::now() < end;
         shown = controlsOf(window))
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(2000);
    const std::vector<Gtk::Widget *> controls = controlsOf(window);
    // An empty list would pass the wait above and both loops below, so a minimum of three controls
    // is asked for.
    ASSERT_GE(controls.size(), 3u);
    for (size_t i = 0; i < controls.size(); ++i) {
        // The same measure as in whole(): the height of one line in the control's own font.
        int width = 0, height = 0;
        controls[i]->create_pango_layout("Åg")->get_pixel_size(width, height);
        EXPECT_GE(controls[i]->get_height(), height) << window.get_title() << ": " << describe(*controls[i]);
        const auto a = boundsIn(*controls[i], window);
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(overlap(a, boundsIn(*controls[j], window)))
                << window.get_title() << ": " << describe(*controls[i]) << " over " << describe(*controls[j]);
    }
}

TEST_F(BrowserWindow, TheDialogsFollowTheFontToo)
{
    frmTabs *w = open();
    for (int points : {9, 18}) {
        SCOPED_TRACE(points);
        // Changed while the browser window is open but before the dialogs are, so they are created
        // under the new font.
        Gtk::Settings::get_default()->property_gtk_font_name() = "DejaVu Sans " + std::to_string(points);
        ShowOpenDialog(w, [](const std::string &) {});
        AskText(w, "Custom time for refresh", "Please enter the number of seconds between each refresh.", "", [](auto) {});
        frmFavorites::ShowFor(*w);
        ShowAddFavorite(*w);
        frmOptions::Show(*w);
        ShowHelp(w, HelpPlace::Contents);
        // Otherwise the splash would close by itself after a few seconds, in the middle of the
        // checks.
        State().SplashAutoClose = false;
        frmSplash *splash = frmSplash::Present(w);
        splash->ShowCredits();
        std::string credits; // all of them at once, as the last tick before the end shows them
        for (const std::string &block : frmSplash::CreditBlocks())
            if (block != "END")
                credits += block + "\r\n\r\n";
        splash->lblCredits.set_text(credits);
        std::vector<Gtk::Window *> dialogs;
        // Seven windows are expected: open, custom time, favorites, add favorite, settings, help
        // and splash. The list starts empty in each round, so a window is not collected twice.
        ASSERT_TRUE(waitFor([&] {
            dialogs.clear();
            for (Gtk::Window *top : Gtk::Window::list_toplevels())
                if (top != w && top->get_mapped() && top->get_width() > 0)
                    dialogs.push_back(top);
            return dialogs.size() == 7;
        }));
        settle(200);
        for (Gtk::Window *dialog : dialogs) {
            expectLaidOut(*dialog);
            if (auto *shown = dynamic_cast<frmSplash *>(dialog)) { // the credits' heading whole
                // The layout's size is what the text needs, and the label's size is what it was
                // given.
                int width = 0, height = 0;
                shown->lblCredits.get_layout()->get_pixel_size(width, height);
                EXPECT_LE(width, shown->lblCredits.get_width());
                EXPECT_LE(height, shown->lblCredits.get_height());
            }
            // The tab in front at first has been checked by the call above. Controls on the other
            // pages are not mapped until their page is selected, so each page is brought forward,
            // given time for its layout and checked on its own.
            if (auto *options = dynamic_cast<frmOptions *>(dialog)) // every tab of the settings
                for (const auto &[outer, inner] : std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 0}, {2, 0}}) {
                    SCOPED_TRACE("settings tab " + std::to_string(outer) + "." + std::to_string(inner));
                    options->OptionsTab.set_current_page(outer);
                    options->SSTab2.set_current_page(inner);
                    settle(100);
                    expectLaidOut(*dialog);
                }
            // Closed one by one from the collected list, so the second font size again starts with
            // no dialogs and finds seven.
            dialog->close();
        }
        settle();
    }
    Gtk::Settings::get_default()->reset_property("gtk-font-name");
}

TEST_F(BrowserWindow, TheVersionCheckReadsThePageAndShowsWhatItFoundWhole)
{
    TinyHttpServer server;
    const std::string title = "<title>Kestrova Vantorell - Version Information</title>";
    auto version = [](const std::string &major, const std::string &minor, const std::string &revision,
                      const std::string &size = "500", const std::string &location = "http://127.0.0.1/K.bin") {
        return "<meta name=MAJOR content='" + major + "'><meta name=minor content='" + minor + "'><meta name=Revision content='"
            + revision + "'><meta name=FILESIZE content='" + size + "'><meta name=LOCATIONURL content='" + location + "'>";
    };
    const std::string found = "New version information found.\nVersion Found: 1.1.1\nIt cannot be downloaded from here: ";
    const std::string badSize = found + "the page gives no download size the upgrader accepts (a whole number of kilobytes from 1 to 32767).";
    const std::string badAddress = found + "the page gives no download address the upgrader accepts (an http or https address).";
    const std::string none = "No new version information found.  Please check for a new version latter.";
    const std::string error = "There was an error retrieving version information.  Please check for update information latter.";
    const struct {
        const char *what, *head;
        std::string page, shown;
        bool update;
        const char *appPath = nullptr;
    } cases[] = {
        {"newer", "", title + version("1", "1", "1"), "New version information found.\nVersion Found: 1.1.1", true},
        {"same", "", title + version("1", "1", "0"), none, false},
        {"0.9.9 is older", "", title + version("0", "9", "9"), none, false},
        {"title in other letters, halves to even", "", "<title>KESTROVA vantorell - version information</title>" + version("1", "1", "0.5"), none, false},
        {"another title", "", "<title>Index of /</title>" + version("9", "9", "9"), error, false},
        {"a number beyond 16 bits", "", title + version("40000", "0", "0"),
         "The version information could not be read: a version number is out of range.", false},
        {"1e9", "", title + version("1e9", "0", "0"), "The version information could not be read: a version number is out of range.", false},
        // What the upgrader would refuse is never offered, and the user hears why.
        {"a size with a line break", "", title + version("1", "1", "1", "293&#10;"), badSize, false},
        {"a size after a blank", "", title + version("1", "1", "1", " 293"), badSize, false},
        {"no size", "", title + version("1", "1", "1", "0"), badSize, false},
        {"too large", "", title + version("1", "1", "1", "32768"), badSize, false},
        {"not a number", "", title + version("1", "1", "1", "12abc"), badSize, false},
        {"a file", "", title + version("1", "1", "1", "500", "file:///etc/passwd"), badAddress, false},
        {"a script", "", title + version("1", "1", "1", "500", "javascript:alert(1)"), badAddress, false},
        {"a blank", "", title + version("1", "1", "1", "500", "http://127.0.0.1/K bin"), badAddress, false},
        {"a line break", "", title + version("1", "1", "1", "500", "http://127.0.0.1/&#10;K.bin"), badAddress, false},
        {"relative", "", title + version("1", "1", "1", "500", "K.bin"), badAddress, false},
        {"a password", "", title + version("1", "1", "1", "500", "http://maker:secret@127.0.0.1/K.bin"),
         found + "its download address holds a user name or password, which other users of this computer could read.", false},
        {"packaged copy", "", title + version("2", "0", "0"),
         "New version information found.\nVersion Found: 2.0.0\nThis copy was installed by your system's package manager: "
         "updates come through the package manager.", false, "/usr/lib/kestrova-vantorell"},
    };
    frmTabs *w = open();
    for (int points : {9, 18}) {
        Gtk::Settings::get_default()->property_gtk_font_name() = "DejaVu Sans " + std::to_string(points);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(points) + " pt");
            server.set("/VersionInfo.html", {200, "text/html", "<html><head>" + c.page + "</head><body>x</body></html>"});
            OverrideBuildSetting(BuildSetting::VersionPageURL, server.url("/VersionInfo.html"));
            if (c.appPath)
                SetAppPathOverride(c.appPath);
            frmCheckForUpdates *dialog = frmCheckForUpdates::Show(*w);
            bool checked = false;
            dialog->Checked.connect([&] { checked = true; });
            ASSERT_TRUE(waitFor([&] { return dialog->get_mapped() && dialog->get_width() > 0; }));
            settle(100);
            EXPECT_EQ(dialog->ProgressBar1.get_fraction(), 0.0); // empty before a check
            EXPECT_FALSE(dialog->lblUpdate.get_visible());
            EXPECT_FALSE(dialog->cmdUpdate.get_sensitive());
            EXPECT_EQ(std::string(dialog->lblVersion.get_text()), "Current Version: 1.1.0");
            dialog->CheckForUpdate();
            ASSERT_TRUE(waitFor([&] { return checked; }));
            settle(100);
            EXPECT_EQ(std::string(dialog->lblUpdate.get_text()), c.shown);
            EXPECT_EQ(dialog->cmdUpdate.get_sensitive(), c.update);
            // The whole text shows, and the button beside it keeps the width its caption needs,
            // once the window has been laid out for the new text.
            auto *caption = dynamic_cast<Gtk::Label *>(dialog->cmdUpdate.get_child());
            ASSERT_TRUE(caption);
            int textWidth = 0, textHeight = 0, captionWidth = 0, captionHeight = 0;
            auto whole = [&] {
                dialog->lblUpdate.get_layout()->get_pixel_size(textWidth, textHeight);
                caption->get_layout()->get_pixel_size(captionWidth, captionHeight);
                return (!dialog->lblUpdate.get_visible()
                        || (textHeight <= dialog->lblUpdate.get_height() && textWidth <= dialog->lblUpdate.get_width()))
                    && captionWidth <= caption->get_width();
            };
            waitFor(whole, 3000);
            if (dialog->lblUpdate.get_visible()) {
                EXPECT_LE(textHeight, dialog->lblUpdate.get_height());
                EXPECT_LE(textWidth, dialog->lblUpdate.get_width());
            }
            EXPECT_LE(captionWidth, caption->get_width());
            EXPECT_FALSE(overlap(boundsIn(dialog->lblUpdate, *dialog), boundsIn(dialog->cmdUpdate, *dialog)));
            SetAppPathOverride(std::getenv("KV_STAGE_DIR"));
            dialog->close();
            settle();
        }
    }
    Gtk::Settings::get_default()->reset_property("gtk-font-name");
    EXPECT_EQ(frmCheckForUpdates::FileSize(), "500");
}

TEST_F(BrowserWindow, ACustomRefreshPeriodReloadsThePage)
{
    TinyHttpServer server;
    server.set("/page", {200, "text/html", "<html><head><title>Page</title></head><body>x</body></html>"});
    frmTabs *w = open();
    w->txtURL.set_text(server.url("/page"));
    w->GoToAddress();
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    w->StartAutomaticRefresh("Custom", RefreshCountdown::custom(1));
    EXPECT_TRUE(waitFor([&] { return server.requests().size() >= 3; }, 10000));
    w->StopAutomaticRefresh();
    const size_t stopped = server.requests().size();
    EXPECT_EQ(w->refreshEntry(), "NotAutomaticly");
    // Over two and a half periods no more reloads come (one may have been on its way).
    EXPECT_TRUE(holdsFor(2500, [&] { return server.requests().size() <= stopped + 1; })) << server.requests().size() - stopped;
}
} // namespace

namespace {
// However the sound device behaves (none here), a cue never holds up the window.
TEST_F(BrowserWindow, SoundCuesNeverHoldUpTheWindow)
{
    const std::string cue = std::string(std::getenv("KV_STAGE_DIR")) + "/Themes/Sounds0/websiteDone.wav";
    ASSERT_TRUE(IsFile(cue));
    double longest = 0;
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        PlaySoundCue(cue);
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        settle(5);
    }
    EXPECT_LT(longest, 20.0);

    // Once the cues have ended, their player sleeps until the next one: its thread is woken
    // no more.
    const auto wakeUps = [] {
        std::error_code error;
        for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", error)) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            if (!std::getline(comm, name) || name != "kv-cues")
                continue;
            std::ifstream status(task.path() / "status");
            long total = 0;
            for (std::string line; std::getline(status, line);)
                if (line.find("ctxt_switches:") != std::string::npos)
                    total += std::stol(line.substr(line.find(':') + 1));
            return total;
        }
        return -1L;
    };
    ASSERT_GE(wakeUps(), 0) << "no thread plays the cues";
    long last = wakeUps();
    auto lastChange = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitFor([&] {
        const long now = wakeUps();
        if (now != last) {
            last = now;
            lastChange = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - lastChange > std::chrono::milliseconds(1500);
    }, 15000)) << "the cue player's thread keeps waking up";
}
} // namespace

namespace {
// The page about an untrusted certificate says why in words, shows the certificate's names
// as text (a certificate is the site's to write), and offers no way on where none may be.
TEST(CertificatePage, SaysWhyAndShowsTheCertificatesNamesAsText)
{
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folder.
    const auto folder = std::filesystem::temp_directory_path() / ("kv-cert-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string key = (folder / "key.pem").string(), cert = (folder / "cert.pem").string();
    // With -x509 the certificate is signed by its own key. The subject's name is HTML on purpose,
    // and the single quotes keep the shell from taking its angle brackets and parentheses as its
    // own syntax.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=<img src=x onerror=alert(1)>' -keyout '"
        + key + "' -out '" + cert + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    GTlsCertificate *certificate = g_tls_certificate_new_from_file(cert.c_str(), nullptr);
    ASSERT_TRUE(certificate);
    // The flags are handed over directly and do not come from a real connection, so the page can
    // report an expired certificate although this one was made just now.
    const auto errors = GTlsCertificateFlags(G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_BAD_IDENTITY | G_TLS_CERTIFICATE_EXPIRED);
    const std::string page = CertificateErrorPage("https://bank.example/login", certificate, errors, "kestrova-proceed:abc", false);
    EXPECT_NE(page.find("bank.example"), std::string::npos);
    EXPECT_NE(page.find("self-signed"), std::string::npos);
    EXPECT_NE(page.find("another host name"), std::string::npos);
    EXPECT_NE(page.find("It has expired"), std::string::npos);
    // The name is there, as text only.
    EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)"), std::string::npos) << page;
    // Not one image tag may be in the page, so the name from the certificate has not become markup
    // anywhere.
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_NE(page.find("href=\"kestrova-proceed:abc\""), std::string::npos);
    // The same arguments except for the last. With true, the link onward must be gone and a
    // sentence must say that no exception is possible.
    const std::string strict = CertificateErrorPage("https://bank.example/login", certificate, errors, "kestrova-proceed:abc", true);
    EXPECT_EQ(strict.find("kestrova-proceed"), std::string::npos);
    EXPECT_NE(strict.find("no exception can be made"), std::string::npos);
    // The certificate was created for the caller, who has to give up the reference.
    g_object_unref(certificate);
    std::filesystem::remove_all(folder);
}
} // namespace

namespace {
TEST_F(BrowserWindow, TheLocalBannersKeepTheirTextInsideAndHaveNoDeadLinks)
{
    // The strip as the window shows it: a view of the banner's size.
    Gtk::Window strip;
    HtmlView banner;
    // The banner's size is kept in twips and converted here, so the view has as many pixels as the
    // strip in a browser window.
    banner.widget().set_size_request(TwipsToPixels(frmTabs::BannerWidth), TwipsToPixels(frmTabs::BannerHeight));
    strip.set_child(banner.widget());
    strip.present();
    // The settings object belongs to the view, so it is not released here. Changes to it act on
    // the pages loaded below.
    WebKitSettings *settings = webkit_web_view_get_settings(banner.view());
    for (int minimum : {0, 14}) { // the desktop's smallest font can be larger than the banner's
        webkit_settings_set_minimum_font_size(settings, guint32(minimum));
        for (const char *page : {"/Kestrova_Banner1.html", "/Kestrova_Banner2.html"}) {
            SCOPED_TRACE(std::string(page) + " at a minimum of " + std::to_string(minimum) + " px");
            // Navigate2 is given a plain path, while the view reports the page as a file address,
            // so the expected text is built separately.
            const std::string uri = "file://" + DataPath() + page;
            banner.Navigate2(DataPath() + page);
            ASSERT_TRUE(waitFor([&] { return banner.LocationURL() == uri && !banner.Busy(); }));
            std::string answer;
            // The script compares the box of each element in the ad with the box of the ad itself,
            // allowing half a pixel and skipping elements without width. It then counts links that
            // lack http or https followed by a host. With all inside and none dead, it returns
            // "true 0".
            banner.RunInOwnWorld(R"(
                const ad = document.querySelector('.ad').getBoundingClientRect();
                const inside = Array.prototype.every.call(document.querySelectorAll('.ad *'), e => {
                    const r = e.getBoundingClientRect();
                    return r.width === 0 || (r.left >= ad.left - 0.5 && r.right <= ad.right + 0.5 && r.top >= ad.top - 0.5 && r.bottom <= ad.bottom + 0.5);
                });
                const dead = Array.prototype.filter.call(document.links, a => !/^https?:\/\/[^/]/.test(a.href)).length;
                return inside + ' ' + dead;)",
                                     [&](JSCValue *value) {
                                         // The converted string is a copy the caller must free. If
                                         // the script gave no value, a visible placeholder ends
                                         // the wait, and the comparison then fails with a readable
                                         // message.
                                         gchar *text = value ? jsc_value_to_string(value) : nullptr;
                                         answer = text ? text : "<nothing>";
                                         g_free(text);
                                     });
            ASSERT_TRUE(waitFor([&] { return !answer.empty(); }));
            EXPECT_EQ(answer, "true 0"); // everything inside the strip; no link that goes nowhere
        }
    }
}
} // namespace

namespace {
// The message boxes a dialog shows, by their text; each is closed once read.
std::vector<std::string> takeMessages(Gtk::Window &over)
{
    std::vector<std::string> texts;
    for (Gtk::Window *top : Gtk::Window::list_toplevels()) {
        // Keeps only visible windows that were opened over the given dialog, which leaves out the
        // browser window and unrelated dialogs.
        if (top == &over || top->get_transient_for() != &over || !top->get_visible())
            continue;
        std::function<void(Gtk::Widget &)> walk = [&](Gtk::Widget &w) {
            // Texts of up to 12 characters are passed over as captions. The shortest message
            // expected in these tests, "No File Type selected.", has 22.
            if (auto *label = dynamic_cast<Gtk::Label *>(&w); label && label->get_text().size() > 12)
                texts.push_back(label->get_text());
            for (Gtk::Widget *child = w.get_first_child(); child; child = child->get_next_sibling())
                walk(*child);
        };
        walk(*top);
        // Closed so that the next call does not report the same message again.
        top->close();
    }
    return texts;
}

TEST_F(BrowserWindow, SettingsKeepTheirRulesAndOnlySaveSettingsStoresThem)
{
    frmTabs *w = open();
    State().CtrlNAction = "Something else";
    State().SoundsOn = false;
    State().TabsSounds = State().OtherSounds = true;
    State().ThemeIndex = 0;
    ReplaceAllFileTypes({});
    frmOptions *dialog = frmOptions::Show(*w);
    ASSERT_TRUE(waitFor([&] { return dialog->get_mapped(); }));
    // Sounds off clears the five switches at once, and Cancel does not bring them back.
    EXPECT_FALSE(State().TabsSounds);
    EXPECT_TRUE(dialog->chkTabsSounds.get_active()); // the box still shows the stored value
    EXPECT_FALSE(dialog->chkTabsSounds.get_sensitive());
    EXPECT_EQ(dialog->cmbCtrlN.get_selected(), GTK_INVALID_LIST_POSITION); // an unknown value selects nothing
    // File types: ten characters fit, eleven are refused, the 101st is refused whatever it is.
    const struct {
        std::string typed;
        const char *message; // nullptr: taken
    } types[] = {{"", "You have not typed in a File Type to add."},
                 {"0123456789", nullptr},
                 {"01234567890", "The length of the file type cannot be greater that 10."},
                 {"   ", nullptr}};
    for (const auto &t : types) {
        dialog->txtFileType.set_text(t.typed);
        dialog->AddFileType();
        settle();
        const std::vector<std::string> told = takeMessages(*dialog);
        if (t.message)
            EXPECT_EQ(told, std::vector<std::string>{t.message}) << "'" << t.typed << "'";
        else
            EXPECT_TRUE(told.empty()) << "'" << t.typed << "'";
    }
    EXPECT_EQ(dialog->fileTypes(), (std::vector<std::string>{"0123456789", "   "}));
    while (dialog->fileTypes().size() < 100) {
        dialog->txtFileType.set_text(".t" + std::to_string(dialog->fileTypes().size()));
        dialog->AddFileType();
    }
    for (const std::string typed : {"", "01234567890", ".ok"}) {
        dialog->txtFileType.set_text(typed);
        dialog->AddFileType();
        settle();
        EXPECT_EQ(takeMessages(*dialog),
                  std::vector<std::string>{"There are too many File Types defined, you must remove one before adding another."});
    }
    dialog->DeleteFileType();
    settle();
    EXPECT_EQ(takeMessages(*dialog), std::vector<std::string>{"No File Type selected."});
    // A theme picked is only a preview until saved; Cancel keeps everything as it was.
    dialog->lstThemes.select_row(*dialog->lstThemes.get_row_at_index(1));
    EXPECT_EQ(State().ThemeIndex, 0);
    dialog->close();
    settle();
    EXPECT_EQ(ListFileTypes().size(), 0u);
    EXPECT_EQ(State().CtrlNAction, "Something else");
    // The sound switches the master switch cleared while the dialog was open are back.
    EXPECT_TRUE(State().TabsSounds && State().OtherSounds && !State().SoundsOn);

    // Save Settings stores what the controls say, and what is stored comes back.
    dialog = frmOptions::Show(*w);
    ASSERT_TRUE(waitFor([&] { return dialog->get_mapped(); }));
    EXPECT_TRUE(dialog->chkTabsSounds.get_active()); // what Cancel kept
    dialog->chkOtherSounds.set_active(false);
    dialog->chkSoundsOnOff.set_active(true);
    EXPECT_TRUE(State().TabsSounds); // the master switch acts at once, with the boxes' values
    EXPECT_FALSE(State().OtherSounds);
    dialog->lstThemes.select_row(*dialog->lstThemes.get_row_at_index(2));
    dialog->optPrompt.set_active(true);
    dialog->txtFileType.set_text(".iso");
    dialog->AddFileType();
    ASSERT_TRUE(dialog->SaveSettingsFromDialog());
    dialog->close();
    settle();
    EXPECT_EQ(State().CtrlNAction, "OpenBlank");
    EXPECT_EQ(State().ThemeIndex, 2);
    EXPECT_TRUE(State().SoundsOn && State().DownloadQueue && State().DownloadPrompt);
    ResetState();
    SettingsStore store;
    LoadSettings(store, {});
    EXPECT_EQ(State().ThemeIndex, 2);
    EXPECT_EQ(State().CtrlNAction, "OpenBlank");
    EXPECT_TRUE(State().DownloadPrompt);
    ASSERT_EQ(ListFileTypes().size(), 1u);
    EXPECT_EQ(ListFileTypes()[0], ".iso      ");
}
} // namespace

namespace {
TEST_F(BrowserWindow, TheCreditsRunThroughAndStartOverAndAboutNeverClosesByItself)
{
    frmTabs *w = open();
    // Must be set before Present(), since it decides whether this is the start-up splash or the
    // About window.
    State().SplashAutoClose = true;
    frmSplash *splash = frmSplash::Present(w);
    ASSERT_TRUE(waitFor([&] { return splash->get_mapped(); }));
    EXPECT_TRUE(splash->ClosesByItself());
    splash->ShowCredits();
    EXPECT_FALSE(splash->ClosesByItself()); // not while the credits run
    auto shows = [&](const char *text) { return std::string(splash->lblCredits.get_text()).find(text) != std::string::npos; };
    // Here the splash's own timer brings the blocks one after another, hence the long limit. This
    // text belongs to the last block before the end marker, so the heading must still stand at the
    // beginning and the marker must not show.
    ASSERT_TRUE(waitFor([&] { return shows("Help File Editor:\r\n     Petra Lindqvist\r\n\r\n"); }, 10000));
    EXPECT_EQ(std::string(splash->lblCredits.get_text()).rfind("Kestrova Vantorell Credits\r\n\r\nSoftware Designers:", 0), 0u);
    EXPECT_FALSE(shows("END"));
    // The end marker empties the box, starts the three seconds again, and the run starts over.
    ASSERT_TRUE(waitFor([&] { return splash->lblCredits.get_text().empty(); }, 5000));
    // Checked right after the box empties, because the next tick brings the heading back.
    EXPECT_TRUE(splash->ClosesByItself());
    splash->ShowCredits(); // a second click keeps one run going
    ASSERT_TRUE(waitFor([&] { return shows("Kestrova Vantorell Credits"); }, 5000));
    splash->close();
    settle();

    State().SplashAutoClose = false; // About
    splash = frmSplash::Present(w);
    ASSERT_TRUE(waitFor([&] { return splash->get_mapped(); }));
    EXPECT_FALSE(splash->ClosesByItself());
    splash->close();
    settle();
}
} // namespace
