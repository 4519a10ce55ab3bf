/*
 * Window that drives one UpgradeDownload: it starts the transfer, shows progress and rate, and
 * starts the new program once the file has been replaced. The download reports back through
 * callbacks set in the constructor, while a one-second timer redraws the rate line independently.
 * A failure enables btnStartDL for another try; a success swaps it for cmdLaunch.
 * UseLightRendering() records the environment variables it sets so that Launch() can remove them.
 */
#include "frmDownloadUpgrade.h"

#include "core/upgrade/UpgradeLogic.h"
#include "ui/MessageBox.h"
#include "ui/X11Placement.h"

#include <glibmm/datetime.h>
#include <glibmm/main.h>
#include <glibmm/spawn.h>

namespace {
std::vector<std::string> &setByUs()
{
    static std::vector<std::string> names;
    return names;
}
}

// A variable the user has set is kept and not recorded: with GSK_RENDERER already present, only
// GDK_DEBUG is added here and later removed by Launch(). GTK reads both while starting up, so the
// call has to come before GTK is initialised.
void UseLightRendering()
{
    const struct {
        const char *name, *value;
    } settings[] = {{"GSK_RENDERER", "cairo"}, {"GDK_DEBUG", "gl-disable"}};
    for (const auto &setting : settings)
        if (!g_getenv(setting.name) && g_setenv(setting.name, setting.value, FALSE))
            setByUs().push_back(setting.name);
}

frmDownloadUpgrade::frmDownloadUpgrade(const UpgradeArguments &arguments, const std::string &targetProgramPath)
    : m_download(arguments, targetProgramPath)
{
    set_name("frmDownloadUpgrade");
    set_title("Download Kestrova Vantorell Upgrade");
    MakeFixedDialog(*this);
    // Texts wrap inside a width that holds the longest answer whole; the window grows
    // downwards for them and the buttons keep their natural width.
    Label1.set_text("Click on the 'Download' button bellow to download the upgrade for the Kestrova Vantorell.");
    Label1.set_wrap(true);
    Label1.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    Label1.set_justify(Gtk::Justification::CENTER);
    Label1.set_width_chars(40);
    Label1.set_max_width_chars(48);
    Label1.set_name("Label1");
    ProgressBar1.set_name("ProgressBar1");
    Label2.set_xalign(1);
    Label2.set_name("Label2");
    btnStartDL.set_name("btnStartDL");
    cmdLaunch.set_name("cmdLaunch");
    cmdLaunch.set_visible(false);
    m_buttons.set_halign(Gtk::Align::CENTER);
    m_buttons.append(btnStartDL);
    m_buttons.append(cmdLaunch);
    m_column.set_margin(12);
    m_column.append(Label1);
    m_column.append(ProgressBar1);
    m_column.append(Label2);
    m_column.append(m_buttons);
    set_child(m_column);
    PlainAccessibleNames({&btnStartDL, &cmdLaunch});
    set_default_widget(btnStartDL);

    btnStartDL.signal_clicked().connect(sigc::mem_fun(*this, &frmDownloadUpgrade::StartDownload));
    cmdLaunch.signal_clicked().connect(sigc::mem_fun(*this, &frmDownloadUpgrade::Launch));
    m_download.Answered = [this](const std::string &shown) { Label1.set_text("Downloading " + shown + "..."); };
    m_download.Progress = [this] {
        const int sizeKb = std::max<int>(1, m_download.arguments().sizeKb);
        // With 1,048,576 bytes of 2000 KB this gives 1024 / 2000 = 0.512. The body may run past
        // the stated size by a margin, hence the cap at 1.
        ProgressBar1.set_fraction(std::min(1.0, double(m_download.received()) / 1024 / sizeKb));
    };
    m_download.Finished = [this](bool replaced, const std::string &text) { finished(replaced, text); };
    // However the window is closed, a transfer under way stops and the file stays as it was.
    signal_close_request().connect(
        [this] {
            // During a transfer this runs finished() while the window still exists; otherwise it
            // does nothing. Returning false lets the close go ahead.
            m_download.Cancel();
            return false;
        },
        false);
    // Once the window shows, the network's pieces load, so that Download! starts at once.
    signal_map().connect([] { Glib::signal_idle().connect_once([] { UpgradeDownload::Prepare(); }); });
    Timer1 = Glib::signal_timeout().connect(
        [this] {
            displayTick();
            return true;
        },
        1000);
    displayTick();
}

frmDownloadUpgrade::~frmDownloadUpgrade()
{
    // The timer's lambda holds this, so it must not fire after destruction.
    Timer1.disconnect();
}

void frmDownloadUpgrade::displayTick()
{
    const Glib::DateTime now = Glib::DateTime::create_now_local();
    // Local time 01:02:03.5 gives 3,720,000 + 3,500 = 3,723,500 ms; the seconds carry their
    // fraction.
    const int64_t ms = (int64_t(now.get_hour()) * 3600 + now.get_minute() * 60) * 1000 + int64_t(now.get_seconds() * 1000);
    const double rate = m_rate.tick(m_download.received(), ms);
    Label2.set_text(RateLine(m_download.received(), m_download.arguments().sizeKb, rate));
}

void frmDownloadUpgrade::StartDownload()
{
    if (m_download.busy())
        return;
    // The widgets are set before Start(), which can fail at once and call finished() from inside;
    // set afterwards, they would overwrite the reason and leave the button disabled.
    btnStartDL.set_sensitive(false);
    ProgressBar1.set_fraction(0);
    Label1.set_text("Establishing connection...");
    m_download.Start();
}

void frmDownloadUpgrade::finished(bool replaced, const std::string &text)
{
    Label1.set_text(text);
    displayTick();
    if (!replaced) {
        btnStartDL.set_sensitive(true);
        Finished.emit(false);
        return;
    }
    ProgressBar1.set_fraction(1);
    btnStartDL.set_visible(false);
    cmdLaunch.set_visible(true);
    set_default_widget(cmdLaunch);
    cmdLaunch.grab_focus();
    Finished.emit(true);
}

void frmDownloadUpgrade::Launch()
{
    // Only the file that was verified and written, as a program of its own, no shell, with
    // the environment the downloader was given.
    for (const std::string &name : setByUs())
        g_unsetenv(name.c_str());
    // If the start fails, the window stays open with the reason and cmdLaunch can be pressed
    // again.
    try {
        Glib::spawn_async("", std::vector<std::string>{m_download.target()}, Glib::SpawnFlags::DEFAULT);
    } catch (const Glib::Error &error) {
        Label1.set_text("Kestrova Vantorell could not be started: " + std::string(error.what()));
        return;
    }
    close();
}
