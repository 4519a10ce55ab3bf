#include "Lifetime.h"

#include <glibmm/main.h>
#include <gtkmm/dialog.h>

void LifeGuard::End()
{
    m_token.reset(); // what runs now finds its owner gone
    for (auto &ended : std::exchange(m_ended, {}))
        ended();
}

namespace {
const char *const GuardKey = "kv-life-guard";
}

LifeGuard &GuardOf(Gtk::Window &window)
{
    GObject *object = G_OBJECT(window.gobj());
    if (auto *guard = static_cast<LifeGuard *>(g_object_get_data(object, GuardKey)))
        return *guard;
    auto *guard = new LifeGuard;
    g_object_set_data_full(object, GuardKey, guard, [](gpointer g) { delete static_cast<LifeGuard *>(g); });
    // Ended as the window is destroyed, before its parts go.
    g_signal_connect(object, "destroy", G_CALLBACK(+[](GtkWidget *widget, gpointer) {
                         g_object_set_data(G_OBJECT(widget), GuardKey, nullptr);
                     }), nullptr);
    return *guard;
}

void DeleteWhenHidden(Gtk::Window &window, std::function<void()> hidden)
{
    auto going = std::make_shared<bool>(false);
    window.signal_hide().connect([&window, hidden = std::move(hidden), going] {
        if (*going)
            return;
        *going = true;
        if (hidden)
            hidden();
        DeleteSoon(window);
    });
}

void DeleteSoon(Gtk::Window &window)
{
    Glib::signal_idle().connect_once([&window] { delete &window; });
}

namespace {
struct Asking {
    Glib::RefPtr<Gtk::FileChooserNative> chooser;
    std::function<void(const Glib::RefPtr<Gio::File> &)> chosen;
    std::shared_ptr<Asking> self; // kept until it answers or its owner goes
    bool over = false;
};

// Let go of once the chooser's signal has returned.
void finish(Asking &asking)
{
    asking.over = true;
    Glib::signal_idle().connect_once([kept = std::move(asking.self)] {});
}
}

void AskForFile(Gtk::Window &owner, const Glib::RefPtr<Gtk::FileChooserNative> &chooser,
                std::function<void(const Glib::RefPtr<Gio::File> &)> chosen)
{
    auto asking = std::make_shared<Asking>();
    asking->chooser = chooser;
    asking->chosen = std::move(chosen);
    asking->self = asking;
    std::weak_ptr<Asking> weak = asking;
    // The chooser's own signal holds no reference to it, so nothing keeps it once answered.
    chooser->signal_response().connect([weak](int response) {
        const std::shared_ptr<Asking> a = weak.lock();
        if (!a || a->over)
            return;
        Glib::RefPtr<Gio::File> file;
        if (response == Gtk::ResponseType::ACCEPT)
            file = a->chooser->get_file();
        finish(*a);
        a->chosen(file);
    });
    GuardOf(owner).OnEnd([weak] {
        if (const std::shared_ptr<Asking> a = weak.lock(); a && !a->over) {
            finish(*a);
            gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(a->chooser->gobj())); // its window with it
        }
    });
    chooser->show();
}
