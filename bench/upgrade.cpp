// The upgrade downloader's window fetching a release, as after a press on Download!: the
// transfer, the signature check and the synced write over the program file, with the
// window, its progress and its rate line live. Exits 0 once the file was replaced.
// Usage: bench_upgrade <url> <size in KB> <public key hex> <target file>
#include "core/upgrade/UpgradeLogic.h"
#include "upgrader/frmDownloadUpgrade.h"

#include <chrono>
#include <cstdio>
#include <glibmm/main.h>
#include <gtkmm/application.h>

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    std::string key;
    for (const char *hex = argv[3]; hex[0] && hex[1]; hex += 2)
        key += char(std::stoi(std::string(hex, 2), nullptr, 16));
    SetUpgradePublicKey(key); // the bench signs with a key of its own
    UseLightRendering(); // as the downloader starts
    auto app = Gtk::Application::create("", Gio::Application::Flags::NON_UNIQUE);
    int code = 1;
    std::unique_ptr<frmDownloadUpgrade> window;
    app->signal_activate().connect([&] {
        window = std::make_unique<frmDownloadUpgrade>(UpgradeArguments{argv[1], int16_t(std::atoi(argv[2]))}, argv[4]);
        app->add_window(*window);
        // As a person does: Download! is pressed once the window shows.
        window->signal_map().connect([&] {
            Glib::signal_timeout().connect_once([&] {
                const auto start = std::chrono::steady_clock::now();
                auto since = [start] {
                    return long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
                };
                window->Download().BodyArrived = [since] { std::printf("transfer: %ld ms\n", since()); };
                window->Finished.connect([&, since](bool replaced) {
                    std::printf("download: %ld ms, %s\n", since(), std::string(window->Label1.get_text()).c_str());
                    code = replaced ? 0 : 1;
                    window->close();
                });
                window->StartDownload();
            }, 200);
        });
        window->present();
    });
    char *none[] = {argv[0], nullptr};
    app->run(1, none);
    return code;
}
