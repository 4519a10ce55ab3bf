/*
 * Shows the desktop's file, folder and colour choosers and passes the answer to a callback. The
 * file and folder dialogs set up a native chooser, wrap the callback in pathOf and leave the rest
 * to AskForFile; if the owner window goes first, the callback does not run. The colour dialog
 * looks after itself instead, with a shared flag that allows one answer and a deletion once it is
 * hidden.
 */
#include "CommonDialogs.h"

#include "ui/Lifetime.h"

#include <giomm/file.h>
#include <glibmm/main.h>
#include <algorithm>
#include <cmath>
#include <glibmm/miscutils.h>
#include <gtkmm/colorchooserdialog.h>
#include <gtkmm/dialog.h>
#include <gtkmm/filechoosernative.h>

namespace {
// The chosen file's path, or nothing when the dialog was cancelled or chose no local file.
std::function<void(const Glib::RefPtr<Gio::File> &)> pathOf(std::function<void(std::optional<std::string>)> done)
{
    return [done = std::move(done)](const Glib::RefPtr<Gio::File> &file) {
        if (!file || file->get_path().empty())
            done(std::nullopt);
        else
            done(file->get_path());
    };
}

void showFileDialog(Gtk::Window &owner, const std::string &title, const FileFilters &filters, Gtk::FileChooser::Action action,
                    std::function<void(std::optional<std::string>)> done)
{
    const bool open = action == Gtk::FileChooser::Action::OPEN;
    auto chooser = Gtk::FileChooserNative::create(title, owner, action, open ? "_Open" : "_Save", "_Cancel");
    Glib::RefPtr<Gtk::FileFilter> first;
    for (const auto &[name, pattern] : filters) {
        auto filter = Gtk::FileFilter::create();
        // The pair ("Text Files", "*.txt") is listed as "Text Files (*.txt)".
        filter->set_name(name + " (" + pattern + ")");
        filter->add_pattern(pattern);
        chooser->add_filter(filter);
        if (!first)
            first = filter;
    }
    if (first)
        chooser->set_filter(first);
    chooser->set_current_folder(Gio::File::create_for_path(Glib::get_current_dir()));
    chooser->set_modal(true);
    // AskForFile shows the chooser, so filters, folder and modality have to be set before it.
    AskForFile(owner, chooser, pathOf(std::move(done)));
}
}

void ShowOpenFileDialog(Gtk::Window &owner, const std::string &title, const FileFilters &filters,
                        std::function<void(std::optional<std::string>)> done)
{
    showFileDialog(owner, title, filters, Gtk::FileChooser::Action::OPEN, std::move(done));
}

void ShowSaveFileDialog(Gtk::Window &owner, const std::string &title, const FileFilters &filters,
                        std::function<void(std::optional<std::string>)> done)
{
    showFileDialog(owner, title, filters, Gtk::FileChooser::Action::SAVE, std::move(done));
}

void BrowseForFolder(Gtk::Window &owner, const std::string &title, std::function<void(std::optional<std::string>)> done)
{
    auto chooser = Gtk::FileChooserNative::create(title, owner, Gtk::FileChooser::Action::SELECT_FOLDER, "_Select", "_Cancel");
    const char *desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
    // The desktop folder can be null where none is configured; the home folder then takes its
    // place.
    chooser->set_current_folder(Gio::File::create_for_path(desktop && *desktop ? desktop : Glib::get_home_dir()));
    chooser->set_modal(true);
    AskForFile(owner, chooser, pathOf(std::move(done)));
}

void ChooseColour(Gtk::Window &owner, int32_t current, std::function<void(std::optional<int32_t>)> done)
{
    auto *dialog = new Gtk::ColorChooserDialog("Color", owner);
    dialog->set_modal(true);
    dialog->set_use_alpha(false);
    Gdk::RGBA now;
    // Red sits in the low byte: 0x00FF8000 gives red 0, green 128 / 255 and blue 1.
    now.set_rgba((current & 0xff) / 255.0, (current >> 8 & 0xff) / 255.0, (current >> 16 & 0xff) / 255.0);
    dialog->set_rgba(now);
    dialog->set_hide_on_close(true);
    auto answered = std::make_shared<bool>(false);
    // The flag is set before hide(), which runs the hide handler at once; set any later, that
    // handler would call done with nothing ahead of the real answer.
    dialog->signal_response().connect([dialog, done, answered](int response) {
        if (*answered)
            return;
        *answered = true;
        std::optional<int32_t> colour;
        if (response == Gtk::ResponseType::OK) {
            const Gdk::RGBA rgba = dialog->get_rgba();
            // Rounds to the nearest step, so a channel stored as 128 comes back as 128 even if the
            // product falls just below it.
            auto part = [](double v) { return int32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            colour = part(rgba.get_red()) | part(rgba.get_green()) << 8 | part(rgba.get_blue()) << 16;
        }
        dialog->hide();
        done(colour);
    });
    dialog->signal_hide().connect([dialog, done, answered] {
        if (!*answered) {
            *answered = true;
            done(std::nullopt);
        }
        // Deleted from an idle callback because the dialog is still emitting its signal here.
        Glib::signal_idle().connect_once([dialog] { delete dialog; });
    });
    dialog->present();
}
