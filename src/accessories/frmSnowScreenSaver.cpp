#include "frmSnowScreenSaver.h"

#include "core/settings/Twips.h"
#include "ui/Lifetime.h"

#include <gdkmm/cursor.h>
#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/snapshot.h>

#include <gdk/x11/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cmath>
#include <random>

void DisableCAD(bool)
{
}

// The X11 way: points drawn straight onto the saver's window, as the saver was made to
// draw. A toolkit frame repaints a rectangle around everything that changed, and the dots
// lie all over the screen, so every frame would be the whole screen; here only the dots
// that came or went reach the X server.
struct frmSnowScreenSaver::Direct {
    Display *display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    unsigned long greys[256] = {};
    std::array<std::vector<XPoint>, 256> points;
    int labelBottom = 0; // the hint stays readable: no dot over it

    static std::unique_ptr<Direct> For(Gtk::Window &window)
    {
        GdkSurface *surface = gtk_native_get_surface(GTK_NATIVE(window.gobj()));
        if (!surface || !GDK_IS_X11_SURFACE(surface))
            return nullptr;
        auto direct = std::make_unique<Direct>();
        direct->display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
        direct->window = gdk_x11_surface_get_xid(surface);
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(direct->display, direct->window, &attributes) || !attributes.visual
            || attributes.visual->c_class != TrueColor)
            return nullptr;
        const Visual *visual = attributes.visual;
        auto scaled = [](unsigned long mask, int grey) {
            if (!mask)
                return 0UL;
            int shift = 0;
            while (!((mask >> shift) & 1))
                ++shift;
            const unsigned long top = mask >> shift;
            return ((unsigned long)(grey * top / 255) << shift) & mask;
        };
        for (int grey = 0; grey < 256; ++grey)
            direct->greys[grey] = scaled(visual->red_mask, grey) | scaled(visual->green_mask, grey) | scaled(visual->blue_mask, grey);
        direct->gc = XCreateGC(direct->display, direct->window, 0, nullptr);
        return direct;
    }
    ~Direct()
    {
        if (gc)
            XFreeGC(display, gc);
    }
};

// The drawing: black, and a dot for every lit pixel. Only the dots are nodes, so the
// renderer redraws only the places where a dot came or went.
class frmSnowScreenSaver::Snow : public Gtk::Widget {
public:
    explicit Snow(frmSnowScreenSaver &owner) : m_owner(owner) { set_hexpand(true), set_vexpand(true); }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot> &snapshot) override
    {
        GtkSnapshot *s = snapshot->gobj();
        const GdkRGBA black{0, 0, 0, 1};
        const graphene_rect_t all = GRAPHENE_RECT_INIT(0, 0, float(get_width()), float(get_height()));
        gtk_snapshot_append_color(s, &black, &all);
        if (m_owner.m_direct)
            return; // the dots go straight to the window
        for (const auto &[place, grey] : m_owner.m_lit) {
            const GdkRGBA colour{grey / 255.0f, grey / 255.0f, grey / 255.0f, 1};
            const graphene_rect_t dot = GRAPHENE_RECT_INIT(float(place % uint32_t(m_owner.m_width)), float(place / uint32_t(m_owner.m_width)), 1, 1);
            gtk_snapshot_append_color(s, &colour, &dot);
        }
    }

private:
    frmSnowScreenSaver &m_owner;
};

frmSnowScreenSaver *frmSnowScreenSaver::Show()
{
    auto *saver = new frmSnowScreenSaver;
    saver->present();
    return saver;
}

frmSnowScreenSaver::frmSnowScreenSaver()
{
    set_name("frmSnowScreenSaver");
    set_title("Snow Screen Saver");
    set_decorated(false);
    set_hide_on_close(true);
    auto css = Gtk::CssProvider::create();
    css->load_from_data("window#frmSnowScreenSaver, window#frmSnowScreenSaver > * { background: black; }"
                        " #Label1 { color: white; background: black; font-family: Garamond, serif; font-size: 12pt; }");
    Gtk::StyleContext::add_provider_for_display(get_display(), css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    m_snow = Gtk::make_managed<Snow>(*this);
    m_overlay.set_child(*m_snow);
    Label1.set_name("Label1");
    Label1.set_justify(Gtk::Justification::CENTER);
    Label1.set_halign(Gtk::Align::FILL);
    Label1.set_valign(Gtk::Align::START);
    m_overlay.add_overlay(Label1);
    set_child(m_overlay);
    set_cursor(Gdk::Cursor::create("none"));

    // Any click (pressed or let go) or key ends it; moving the mouse does not.
    auto click = Gtk::GestureClick::create();
    click->set_button(0);
    click->signal_pressed().connect([this](int, double, double) { End(); });
    click->signal_released().connect([this](int, double, double) { End(); });
    add_controller(click);
    auto keys = Gtk::EventControllerKey::create();
    keys->signal_key_pressed().connect([this](guint, guint, Gdk::ModifierType) {
        End();
        return true;
    }, false);
    add_controller(keys);
    DeleteWhenHidden(*this);

    // The whole screen: the monitor the saver opens on.
    int width = 1024, height = 768;
    auto monitors = get_display()->get_monitors();
    if (monitors->get_n_items() > 0) {
        auto monitor = std::dynamic_pointer_cast<Gdk::Monitor>(monitors->get_object(0));
        Gdk::Rectangle area;
        monitor->get_geometry(area);
        width = area.get_width(), height = area.get_height();
    }
    set_default_size(width, height);
    fullscreen();
    DisableCAD(true);
    start(width, height);
}

frmSnowScreenSaver::~frmSnowScreenSaver()
{
    tmrSnow.disconnect();
    m_repaints.disconnect();
    m_directStart.disconnect();
}

void frmSnowScreenSaver::start(int width, int height)
{
    m_width = width, m_height = height;
    m_twipsPerPixel = TwipsPerPixel();
    m_screen.assign(size_t(width) * size_t(height), 0);
    m_model = std::make_unique<SnowModel>(int(PixelsToTwips(width)), int(PixelsToTwips(height)), std::random_device{}());
    // The flakes' speeds were made for the system's timer tick of about 16 ms; the screen
    // shows what moved thirty times a second.
    tmrSnow = Glib::signal_timeout().connect([this] {
        tick();
        return true;
    }, TickMs);
    m_repaints = Glib::signal_timeout().connect([this] {
        flush();
        return true;
    }, RepaintMs);
    m_dirtyMark.assign(m_screen.size(), 0);
    // Straight onto the window once it shows (its first frame is the black background).
    m_snow->signal_map().connect([this] {
        m_directStart.disconnect();
        m_directStart = Glib::signal_timeout().connect([this] {
            if (m_ending)
                return false;
            m_direct = Direct::For(*this);
            if (m_direct)
                m_direct->labelBottom = Label1.get_height();
            m_snow->queue_draw(); // black, without the dots the frames drew so far
            for (const auto &[place, grey] : m_lit) // and every lit dot again, straight on
                if (!m_dirtyMark[place]) {
                    m_dirtyMark[place] = 1;
                    m_dirty.push_back(place);
                }
            m_lit.clear();
            return false;
        }, 100);
    });
    tick();
}

void frmSnowScreenSaver::tick()
{
    // Thousands of dots a tick: twips become pixels by one multiplication (no place is
    // negative, so adding a half rounds to the nearest).
    const double pixelsPerTwip = 1.0 / m_twipsPerPixel;
    m_model->tick([this, pixelsPerTwip](int x, int y, int grey) {
        const int px = int(x * pixelsPerTwip + 0.5), py = int(y * pixelsPerTwip + 0.5);
        if (px < 0 || py < 0 || px >= m_width || py >= m_height)
            return;
        const uint32_t place = uint32_t(py) * uint32_t(m_width) + uint32_t(px);
        uint8_t &pixel = m_screen[place];
        if (pixel == uint8_t(grey))
            return;
        pixel = uint8_t(grey);
        m_changed = true;
        if (m_direct) {
            if (!m_dirtyMark[place]) {
                m_dirtyMark[place] = 1;
                m_dirty.push_back(place);
            }
            return;
        }
        if (grey == 0)
            m_lit.erase(place);
        else
            m_lit[place] = uint8_t(grey);
    });
}

void frmSnowScreenSaver::flush()
{
    if (!m_changed)
        return;
    m_changed = false;
    if (!m_direct) {
        m_snow->queue_draw();
        return;
    }
    // Each changed pixel once, in its grey of now, one request per grey.
    for (const uint32_t place : m_dirty) {
        m_dirtyMark[place] = 0;
        const int x = int(place % uint32_t(m_width)), y = int(place / uint32_t(m_width));
        if (y < m_direct->labelBottom)
            continue;
        m_direct->points[m_screen[place]].push_back(XPoint{short(x), short(y)});
    }
    m_dirty.clear();
    for (int grey = 0; grey < 256; ++grey) {
        std::vector<XPoint> &points = m_direct->points[size_t(grey)];
        if (points.empty())
            continue;
        XSetForeground(m_direct->display, m_direct->gc, m_direct->greys[grey]);
        XDrawPoints(m_direct->display, m_direct->window, m_direct->gc, points.data(), int(points.size()), CoordModeOrigin);
        points.clear();
    }
    XFlush(m_direct->display);
}

void frmSnowScreenSaver::End()
{
    if (m_ending)
        return;
    m_ending = true;
    tmrSnow.disconnect();
    m_repaints.disconnect();
    m_directStart.disconnect();
    m_direct.reset();
    DisableCAD(false);
    close();
}
