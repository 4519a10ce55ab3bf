// The session's end as the desktop brings it (a signal, the logout, the display gone), and
// the settings written soon after they change, so that such an end loses nothing.
#include "BrowserSession.h"

#include "core/settings/SettingsStore.h"
#include "frmTabs.h"
#include "core/settings/modDefenitions.h"
#include "core/settings/SettingsSaver.h"
#include "core/settings/modSaveSettings.h"

#include <csignal>
#include <cstdlib>
#include <gdk/x11/gdkx.h>
#include <glib-unix.h>
#include <glibmm/main.h>

void BrowserSession::SettingsChanged()
{
    if (m_settingsSoon.connected() || m_ending)
        return;
    m_settingsSoon = Glib::signal_timeout().connect([this] {
        saveSettingsNow();
        return false;
    }, 1000);
}

void BrowserSession::saveSettingsNow()
{
    m_settingsSoon.disconnect();
    if (!m_app)
        return;
    // The place kept is that of the window the user has in front (or the first one).
    frmTabs *front = nullptr;
    for (Gtk::Window *window : m_app->get_windows()) {
        auto *browser = dynamic_cast<frmTabs *>(window);
        if (!browser || browser->isPrivate() || browser->isUnloading() || !browser->get_visible())
            continue;
        if (!front || browser->is_active())
            front = browser;
    }
    if (front && State().RememberWindowPosition)
        front->RecordPosition();
    SettingsSaver::SaveSoon(DownloadListToSave()); // written off the main loop
}

void BrowserSession::SaveSettingsAndList() const
{
    SettingsSaver::SaveNow(DownloadListToSave());
}

void BrowserSession::watchSessionEnd()
{
    // What shutdown, a logout's end and systemctl send, and Ctrl+C on a terminal.
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        g_unix_signal_add(signal, [](gpointer) -> gboolean {
            BrowserSession &session = instance();
            if (!session.m_ending && session.m_app) {
                session.m_ending = true;
                session.UnloadApplication();
            }
            return G_SOURCE_CONTINUE;
        }, nullptr);
    m_app->signal_query_end().connect([this] {
        // The desktop's session manager asks before it ends the session: everything is saved
        // and the session marked as ended, however the program is ended after.
        saveSettingsNow();
        endSession();
    });
}

void BrowserSession::watchDisplay()
{
    // The X server gone (a logout ends it before its clients): the toolkit would end the
    // program on the spot; what can still be saved without a display is saved first.
    GdkDisplay *display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display))
        XSetIOErrorHandler([](Display *) -> int {
            instance().displayLost();
            std::_Exit(0);
        });
}

void BrowserSession::displayLost()
{
    // Nothing here may speak to the display: the settings (with the place last recorded) and
    // the first window's list as they stand, and the session's end.
    m_ending = true;
    m_settingsSoon.disconnect();
    SaveSettingsAndList();
    endSession();
}
