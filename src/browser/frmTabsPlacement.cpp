// Where a browser window opens and what it records when it closes: the stored place, kept
// on a screen and met once the window manager has framed the window.
#include "frmTabs.h"

#include "core/settings/Twips.h"
#include "ui/X11Placement.h"
#include "core/settings/modDefenitions.h"

#include <algorithm>
#include <glibmm/main.h>

void frmTabs::applyLaunchPlacement()
{
    const ProgramState &state = ::State();
    // The stored sizes are outer sizes; the frame is known only once the window shows.
    int x = TwipsToPixels(state.LaunchX), y = TwipsToPixels(state.LaunchY);
    int width = TwipsToPixels(state.LaunchWidth), height = TwipsToPixels(state.LaunchHeight);
    const OuterRect area = ScreenWorkArea(*this);
    // A size of 0 or below the minimum opens at a usable size: two thirds of the screen, centred.
    if (PixelsToTwips(width) < MinimumWidth || PixelsToTwips(height) < MinimumClientHeight) {
        width = area.width * 2 / 3;
        height = area.height * 2 / 3;
        x = area.x + (area.width - width) / 2;
        y = area.y + (area.height - height) / 2;
    }
    width = std::min(width, area.width);
    height = std::min(height, area.height);
    // Onto the screen: as much of the window as fits, its top left corner always.
    x = std::max(area.x, std::min(x, area.x + area.width - width));
    y = std::max(area.y, std::min(y, area.y + area.height - height));
    m_placement = {x, y, width, height, true, state.LaunchMaximized};
    set_default_size(width, height);
    if (state.LaunchMaximized)
        maximiseWhenShown();
    else
        unmaximize();

    signal_map().connect([this] {
        // The window manager frames the window once it maps it; the place is met then.
        auto started = std::make_shared<gint64>(g_get_monotonic_time());
        m_placementTimer.disconnect();
        m_placementTimer = Glib::signal_timeout().connect([this, started] {
            if (!m_placement.pending)
                return false;
            const FrameExtents frame = WindowFrameExtents(*this);
            const bool givenUp = g_get_monotonic_time() - *started > 3 * G_USEC_PER_SEC; // no window manager
            if (!frame.known && !givenUp)
                return true;
            meetStoredPlace();
            return false;
        }, 20);
    }, false);
}

void frmTabs::maximiseWhenShown()
{
    m_maximiseOnMap.disconnect();
    if (get_mapped() || MaximisedBeforeShown(*this)) {
        maximize();
        return;
    }
    // A Wayland compositor may end a program whose window asks to be maximised before it
    // was first configured (weston does, with a protocol error): asked once it shows.
    m_maximiseOnMap = signal_map().connect([this] {
        m_maximiseOnMap.disconnect();
        if (m_placement.maximise)
            maximize();
    }, false);
}

void frmTabs::meetStoredPlace()
{
    m_placement.pending = false;
    if (!IsX11(*this))
        return; // the compositor places windows; the size and maximised state are kept
    if (m_placement.maximise) {
        // Mapped with the maximised state asked for, the window can still come back from
        // the window manager in its normal state: asked once more, now it is mapped.
        if (!is_maximized())
            maximize();
        return;
    }
    const FrameExtents frame = WindowFrameExtents(*this);
    MoveWindow(*this, m_placement.x, m_placement.y);
    const int clientWidth = std::max(1, m_placement.width - frame.left - frame.right);
    const int clientHeight = std::max(1, m_placement.height - frame.top - frame.bottom);
    set_default_size(clientWidth, clientHeight);
    ResizeWindow(*this, clientWidth, clientHeight);
}

void frmTabs::recordWindowPosition()
{
    const std::optional<OuterRect> outer = WindowOuterRect(*this);
    if (!outer)
        return;
    ProgramState &state = ::State();
    state.LaunchX = StoredTwips(PixelsToTwips(outer->x));
    state.LaunchY = StoredTwips(PixelsToTwips(outer->y));
    state.LaunchHeight = StoredTwips(PixelsToTwips(outer->height));
    state.LaunchWidth = StoredTwips(PixelsToTwips(outer->width));
}

SavedWindow frmTabs::SessionPlace() const
{
    SavedWindow saved;
    saved.address = pageOnScreen().empty() ? WB.LocationURL() : pageOnScreen();
    saved.maximised = is_maximized();
    if (m_placement.pending) { // not framed yet: where it is going
        saved.x = m_placement.x, saved.y = m_placement.y, saved.width = m_placement.width, saved.height = m_placement.height;
    } else if (const std::optional<OuterRect> outer = WindowOuterRect(*this)) {
        saved.x = outer->x, saved.y = outer->y, saved.width = outer->width, saved.height = outer->height;
    }
    return saved;
}

void frmTabs::PlaceAt(int x, int y, int width, int height, bool maximised)
{
    const OuterRect area = ScreenWorkArea(*this);
    // Only sizes the window can take, on this screen.
    if (PixelsToTwips(width) < MinimumWidth || PixelsToTwips(height) < MinimumClientHeight) {
        width = std::max(width, TwipsToPixels(MinimumWidth));
        height = std::max(height, TwipsToPixels(MinimumClientHeight));
    }
    width = std::min(width, area.width);
    height = std::min(height, area.height);
    x = std::max(area.x, std::min(x, area.x + area.width - width));
    y = std::max(area.y, std::min(y, area.y + area.height - height));
    const bool framed = get_mapped() && !m_placement.pending;
    m_placement = {x, y, width, height, !framed, maximised};
    if (maximised)
        maximiseWhenShown();
    else
        unmaximize();
    if (framed)
        meetStoredPlace();
}
