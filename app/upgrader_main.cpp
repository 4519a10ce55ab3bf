#include "BuildSettings.h"
#include "core/desktop/AppPath.h"
#include "core/upgrade/UpgradeArguments.h"
#include "ui/MessageBox.h"
#include "ui/ProgramIdentity.h"
#include "upgrader/frmDownloadUpgrade.h"

#include <cstdio>
#include <cstring>
#include <gtkmm/application.h>

int main(int argc, char *argv[])
{
    // Our words come from a web page by way of the version check: they are read here, and
    // GTK never sees them, so none of them can choose an option of the toolkit.
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.size() == 1 && (words[0] == "--version" || words[0] == "--help")) {
        std::printf("%s\n", words[0] == "--help" ? "Usage: upgrade-vantorell ADDRESS KILOBYTES\n"
                                                   "Downloads a signed Kestrova Vantorell release; started by the browser's version check."
                                                 : "upgrade-vantorell " KV_VERSION_TEXT);
        return 0;
    }
    const std::optional<UpgradeArguments> arguments = ReadUpgradeArguments(words);
    if (!arguments)
        std::fprintf(stderr, "upgrade-vantorell: Error: This program cannot be run on its own.\n");
    UseLightRendering();
    NameProgram("Kestrova Vantorell Upgrader");
    auto app = Gtk::Application::create("", Gio::Application::Flags::NON_UNIQUE);
    std::unique_ptr<frmDownloadUpgrade> window;
    app->signal_startup().connect([] { ShowProgramIdentity(); });
    app->signal_activate().connect([&] {
        if (!arguments) {
            ShowMessage(nullptr, "Error: This program cannot be run on its own.", "Kestrova Vantorell Upgrader");
            for (Gtk::Window *shown : Gtk::Window::list_toplevels())
                app->add_window(*shown); // the program ends when the message goes
            return;
        }
        window = std::make_unique<frmDownloadUpgrade>(*arguments, AppPath() + "/kestrova-vantorell");
        app->add_window(*window);
        window->present();
    });
    char *gtkArgv[] = {argv[0], nullptr};
    const int status = app->run(1, gtkArgv);
    return arguments ? status : 1;
}
