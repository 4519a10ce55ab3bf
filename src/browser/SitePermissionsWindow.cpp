/*
 * Shows the remembered permission answers in a window and lets the user remove one or all of them.
 * The list keeps no state of its own: each removal changes the SitePermissions store, and fill
 * then rebuilds the rows from it.
 */
#include "SitePermissionsWindow.h"

#include "ui/MessageBox.h"
#include "core/settings/SitePermissions.h"
#include "ui/Lifetime.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/scrolledwindow.h>

namespace {
class SitePermissionsWindow : public Gtk::Window {
public:
    explicit SitePermissionsWindow(Gtk::Window &parent)
    {
        set_title("Site Permissions");
        set_transient_for(parent);
        set_default_size(560, 360);
        set_hide_on_close(true);
        auto *content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
        content->set_margin(12);
        auto *intro = Gtk::make_managed<Gtk::Label>("Answers you asked to have remembered when a site wanted a permission:");
        intro->set_xalign(0);
        intro->set_wrap(true);
        content->append(*intro);
        auto *scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
        scroller->set_vexpand(true);
        // The list is a member, not a managed widget, because fill empties and refills it for as
        // long as the window lives.
        scroller->set_child(m_list);
        content->append(*scroller);
        auto *buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        buttons->set_halign(Gtk::Align::END);
        auto *removeAll = Gtk::make_managed<Gtk::Button>("Remove _All", true);
        auto *close = Gtk::make_managed<Gtk::Button>("_Close", true);
        buttons->append(*removeAll);
        buttons->append(*close);
        content->append(*buttons);
        set_child(*content);
        // This button lies outside the list, so fill can run at once without destroying the widget
        // whose click is being handled.
        removeAll->signal_clicked().connect([this] {
            SitePermissions::Stored().clear();
            fill();
        });
        close->signal_clicked().connect([this] { this->close(); });
        CloseOnEscape(*this);
        DeleteWhenHidden(*this);
        fill();
        present();
    }

private:
    void fill()
    {
        // Rows move up as the first is removed, so index 0 is asked for until it gives null. This
        // also clears the "No answers" row.
        while (Gtk::Widget *row = m_list.get_row_at_index(0))
            m_list.remove(*row);
        SitePermissions::Stored().reload();
        const auto entries = SitePermissions::Stored().entries();
        if (entries.empty()) {
            auto *none = Gtk::make_managed<Gtk::Label>("No answers are remembered.");
            none->set_margin(8);
            m_list.append(*none);
            return;
        }
        for (const SitePermissions::Entry &e : entries) {
            auto *row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
            row->set_margin(4);
            auto *label = Gtk::make_managed<Gtk::Label>(e.site + ": " + e.kind + " " + (e.allowed ? "allowed" : "denied"));
            label->set_xalign(0);
            label->set_hexpand(true);
            // Shortened in the middle, so that the start of the site and the verdict at the end
            // both stay readable.
            label->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
            auto *remove = Gtk::make_managed<Gtk::Button>("Remove");
            // Copies for the click handler, which runs long after entries has gone.
            const std::string site = e.site, kind = e.kind;
            // The buttons all read "Remove"; this tells a screen reader which answer each one is
            // for.
            gtk_accessible_update_property(GTK_ACCESSIBLE(remove->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                           ("Remove " + site + " " + kind).c_str(), -1);
            remove->signal_clicked().connect([this, site, kind] {
                SitePermissions::Stored().forget(site, kind);
                // fill destroys the row holding this very button, so it waits until the click has
                // been fully handled.
                Glib::signal_idle().connect_once([this] { fill(); });
            });
            row->append(*label);
            row->append(*remove);
            m_list.append(*row);
        }
    }
    Gtk::ListBox m_list;
};
}

void ShowSitePermissions(Gtk::Window &parent)
{
    // No pointer is kept: the constructor presents the window, and DeleteWhenHidden sees to its
    // end. Each call opens another window.
    new SitePermissionsWindow(parent);
}
