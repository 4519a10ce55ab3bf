// The baseline: a bare GTK window with one WebKitGTK view, loading a file, drawn the way the
// program draws (the same GTK renderer, pages drawn without OpenGL). It prints the wall
// clock at its document-complete; with --stay it then waits to be measured and ended.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "ui/Renderer.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace {
bool stay = false;
const char *page = nullptr;
int windows = 1;
// Finished loads, counted over all windows together.
int completed = 0;

void printComplete()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("complete: %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    // With --stay the process lives on, so a piped line would otherwise stay in the buffer.
    std::fflush(stdout);
}

void openWindow(GtkApplication *app)
{
    GtkWidget *window = gtk_application_window_new(app);
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
    WebKitSettings *settings = webkit_settings_new_with_settings("hardware-acceleration-policy",
                                                                 WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
    GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, nullptr));
    g_object_unref(settings);
    gtk_window_set_child(GTK_WINDOW(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView *, WebKitLoadEvent event, gpointer data) {
                         if (event != WEBKIT_LOAD_FINISHED || ++completed < windows)
                             return;
                         printComplete();
                         if (!stay)
                             g_application_quit(G_APPLICATION(data));
                     }), app);
    gtk_window_present(GTK_WINDOW(window));
    gchar *uri = g_filename_to_uri(page, nullptr, nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
    g_free(uri);
}

void activate(GtkApplication *app, gpointer)
{
    ChooseRenderer();
    for (int i = 0; i < windows; ++i)
        openWindow(app);
}
}

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    page = argv[1];
    // Usage: bench_bare_webkitgtk PAGE [--stay [WINDOWS]]
    stay = argc > 2 && std::strcmp(argv[2], "--stay") == 0;
    // atoi gives 0 for a word that is no number, which max raises to one window.
    windows = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    GtkApplication *app = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(activate), nullptr);
    // GTK is given the program name alone; the page and --stay would otherwise be parsed as its
    // own arguments.
    char *programOnly[] = {argv[0], nullptr};
    const int status = g_application_run(G_APPLICATION(app), 1, programOnly);
    g_object_unref(app);
    return status;
}
