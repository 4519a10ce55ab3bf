// The snow screen saver: the whole screen black, 325 flakes falling as grey dots, a layer of
// snow building up at the bottom; any click or key ends it.
#pragma once

#include "core/desktop/SnowModel.h"

#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>
#include <memory>
#include <sigc++/connection.h>
#include <map>
#include <vector>

// Tells the system a screen saver runs (or no longer does). The desktop's own key
// combinations are its business here: nothing to tell.
void DisableCAD(bool running);

class frmSnowScreenSaver : public Gtk::Window {
public:
    // Opens the saver over the whole screen; it deletes itself when it ends.
    static frmSnowScreenSaver *Show();
    ~frmSnowScreenSaver() override;

    // How often the flakes move (the tick the flakes' speeds were made for) and how often
    // the screen shows what moved.
    static constexpr int TickMs = 16;
    static constexpr int RepaintMs = 33;

    void End();
    size_t LitDots() const { return m_lit.size(); }

    Gtk::Label Label1{"Click On Screen to DeActivate"};

private:
    class Snow;
    struct Direct;
    frmSnowScreenSaver();
    void start(int width, int height);
    void tick();
    void flush();

    Gtk::Overlay m_overlay;
    Snow *m_snow = nullptr;
    std::unique_ptr<SnowModel> m_model;
    double m_twipsPerPixel = 15;
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_screen;                // the grey of every pixel
    // The pixels that are not black, in screen order: from one frame to the next the dots
    // keep their order, so the renderer finds the few that changed.
    std::map<uint32_t, uint8_t> m_lit;
    bool m_changed = false;
    // On X11 the dots go straight onto the window, the changed ones only (see Direct).
    std::unique_ptr<Direct> m_direct;
    std::vector<uint32_t> m_dirty;       // pixels changed since the screen last showed them
    std::vector<uint8_t> m_dirtyMark;
    bool m_ending = false;
    sigc::connection tmrSnow, m_repaints, m_directStart;
};
