/*
 * Both public functions hand over to one helper, which builds a native file chooser, shows it and
 * returns at once. The result comes later, when the response handler passes a path or nothing to
 * the callback.
 */
#include "CommonDialogs.h"

#include <giomm/file.h>
#include <glibmm/miscutils.h>
#include <gtkmm/dialog.h>
#include <gtkmm/filechoosernative.h>

namespace {
void showFileDialog(Gtk::Window &owner, const std::string &title, const FileFilters &filters, Gtk::FileChooser::Action action,
                    std::function<void(std::optional<std::string>)> done)
{
    const bool open = action == Gtk::FileChooser::Action::OPEN;
    auto chooser = Gtk::FileChooserNative::create(title, owner, action, open ? "_Open" : "_Save", "_Cancel");
    Glib::RefPtr<Gtk::FileFilter> first;
    for (const auto &[name, pattern] : filters) {
        auto filter = Gtk::FileFilter::create();
        // The pair "Text Files" and "*.txt" shows as "Text Files (*.txt)".
        filter->set_name(name + " (" + pattern + ")");
        filter->add_pattern(pattern);
        chooser->add_filter(filter);
        if (!first)
            first = filter;
    }
    // With an empty filter list, first stays null and no filter is set.
    if (first)
        chooser->set_filter(first);
    chooser->set_current_folder(Gio::File::create_for_path(Glib::get_current_dir()));
    chooser->set_modal(true);
    // The captured chooser reference keeps the dialog alive after this function returns; the local
    // one ends with it.
    chooser->signal_response().connect([chooser, done](int response) {
        std::optional<std::string> path;
        // An accepted file without a local path, such as a remote location, gives nothing, just as
        // cancelling does.
        if (response == Gtk::ResponseType::ACCEPT)
            if (auto file = chooser->get_file())
                if (!file->get_path().empty())
                    path = file->get_path();
        done(path);
    });
    chooser->show();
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
