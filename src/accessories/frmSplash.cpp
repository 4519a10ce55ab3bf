/*
 * Shows a single splash window with a picture, names, version and a credits box that fills block
 * by block, then hands over to the browser. Present makes the window or raises the one already
 * there, and the constructor builds the layout before it connects the input. A key, the off timer
 * and CloseForBrowser all end in close(), which hides the window; the handler given to
 * DeleteWhenHidden then stops the timers, clears the shared pointer and may bring up a browser
 * window. Of the two timers, tmrOff closes the splash once, while Timer1 repeats to feed the
 * credits.
 */
#include "frmSplash.h"

#include "core/desktop/AppPath.h"
#include "core/settings/BuildSetting.h"
#include "BuildSettings.h"
#include "core/settings/Twips.h"
#include "core/upgrade/VersionPage.h"
#include "ui/X11Placement.h"
#include "web/BrowserWindows.h"
#include "core/settings/modDefenitions.h"
#include "ui/Lifetime.h"

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gdkmm/cursor.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/grid.h>

namespace {
// Set by Present alone; null means no splash is up, so it must be cleared before the window it
// points to is gone.
frmSplash *shared = nullptr;
}

// One entry is shown per tick, in this order. The closing "END" is a mark that creditsTick
// compares with and does not display, so no real block may consist of that word alone.
std::vector<std::string> frmSplash::CreditBlocks()
{
    const std::string indent = "     ";
    return {"Kestrova Vantorell Credits",
            "Software Designers:\r\n" + indent + "Maren Solvik\r\n" + indent + "Tobias Renholt",
            "Lead Programmer:\r\n" + indent + "Ilka Brandvoll",
            "Lead Artist:\r\n" + indent + "Jonas Ekdahl",
            "Help File Editor:\r\n" + indent + "Petra Lindqvist",
            "END"};
}

frmSplash *frmSplash::Instance()
{
    return shared;
}

frmSplash *frmSplash::Present(Gtk::Window *parent)
{
    // With a splash already up it is raised as it stands, and the parent passed in is ignored.
    if (shared) {
        shared->present();
        return shared;
    }
    shared = new frmSplash(parent);
    shared->present();
    return shared;
}

void frmSplash::CloseForBrowser()
{
    if (!shared)
        return;
    // Must be set before close(), because the hide handler reads it to decide whether to show the
    // first browser window.
    shared->m_forBrowser = true;
    shared->close();
}

frmSplash::frmSplash(Gtk::Window *parent)
{
    set_name("frmSplash");
    set_title("Kestrova Vantorell");
    set_decorated(false);
    set_resizable(false);
    set_hide_on_close(true);
    if (parent) {
        set_transient_for(*parent);
        set_modal(false);
    }
    // A static initialiser runs once in the program's life, so later splashes do not add the same
    // style sheet to the display again.
    static const bool looked = [this] {
        auto css = Gtk::CssProvider::create();
        css->load_from_data(
            "#frmSplash { background: #c0d8f0; }"
            " #lblCompanyProduct { font-family: Arial, sans-serif; font-size: 18pt; font-weight: bold; color: blue; }"
            " #lblProductName { font-family: Arial, sans-serif; font-size: 36pt; font-weight: bold; color: blue; }"
            " #lblVersion { font-family: Arial, sans-serif; font-size: 12pt; font-weight: bold; color: black; }"
            " #lblNotice { font-family: Arial, sans-serif; font-size: 8.25pt; font-weight: bold; color: blue; }"
            " #lblWarning { font-family: Arial, sans-serif; font-size: 10.5pt; font-weight: bold; color: #000080; }"
            " #lblCredits { background: white; color: black; border: 1px solid black; padding: 6px; }");
        Gtk::StyleContext::add_provider_for_display(get_display(), css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    (void)looked;

    buildLayout();
    connectClosing();
}

void frmSplash::buildLayout()
{
    // The drawn size is the smallest; a larger font makes the screen larger, and the
    // labels stand in rows of their own, so none covers another.
    m_background.set_filename(DataPath() + "/Images/PelmarDock.gif"); // a missing picture is no picture
    m_background.set_content_fit(Gtk::ContentFit::COVER);
    m_background.set_can_shrink(true);
    // Sizes are worked out once, here, with the dots per inch set by then: at 96, 7215 by 5400
    // twips become 481 by 360 pixels.
    m_background.set_size_request(TwipsToPixels(7215), TwipsToPixels(5400));
    m_overlay.set_child(m_background);

    for (auto [label, name] : {std::pair{&lblCompanyProduct, "lblCompanyProduct"}, std::pair{&lblProductName, "lblProductName"},
                               std::pair{&lblVersion, "lblVersion"}, std::pair{&lblNotice, "lblNotice"},
                               std::pair{&lblWarning, "lblWarning"}})
        label->set_name(name);
    lblVersion.set_text("Version: " + VersionText(KV_VERSION_MAJOR, KV_VERSION_MINOR, KV_VERSION_REVISION));
    lblWarning.set_use_underline(false);
    // The text is escaped because it is parsed as markup here; a bare ampersand or angle bracket
    // would otherwise break it.
    lblWarning.set_markup("<u>" + Glib::Markup::escape_text(lblWarning.get_text()) + "</u>");
    lblWarning.set_wrap(true);
    lblWarning.set_justify(Gtk::Justification::CENTER);
    lblWarning.set_cursor(Gdk::Cursor::create("pointer"));
    lblNotice.set_halign(Gtk::Align::END);
    lblNotice.set_valign(Gtk::Align::CENTER);
    imgLogo.set_name("imgLogo");
    imgLogo.set(DataPath() + "/icons/hicolor/scalable/apps/org.kestrova.Vantorell.svg");
    imgLogo.set_pixel_size(TwipsToPixels(735));
    imgLogo.set_cursor(Gdk::Cursor::create("pointer"));
    imgLogo.set_valign(Gtk::Align::END);
    // The logo has no text of its own, so this gives screen readers a name for it; -1 ends the
    // property list.
    gtk_accessible_update_property(GTK_ACCESSIBLE(imgLogo.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Credits", -1);

    auto *names = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    lblCompanyProduct.set_valign(Gtk::Align::BASELINE);
    lblProductName.set_valign(Gtk::Align::BASELINE);
    names->append(lblCompanyProduct);
    names->append(lblProductName);
    names->set_hexpand(true);
    auto *grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_column_spacing(12);
    grid->set_row_spacing(2);
    grid->attach(*names, 0, 0);
    grid->attach(imgLogo, 1, 0, 1, 2);
    auto *versionRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    lblVersion.set_hexpand(true);
    lblVersion.set_xalign(0);
    versionRow->append(lblVersion);
    versionRow->append(lblNotice);
    grid->attach(*versionRow, 0, 1);
    grid->attach(lblWarning, 0, 2, 2, 1);
    grid->set_valign(Gtk::Align::END);
    grid->set_vexpand(true);
    grid->set_margin_start(TwipsToPixels(750));
    grid->set_margin_end(TwipsToPixels(120));
    grid->set_margin_bottom(TwipsToPixels(120));

    // The credits box, top right: as wide as its heading needs, growing down as it fills.
    lblCredits.set_name("lblCredits");
    lblCredits.set_xalign(0);
    lblCredits.set_yalign(0);
    lblCredits.set_halign(Gtk::Align::END);
    lblCredits.set_valign(Gtk::Align::START);
    lblCredits.set_margin_top(TwipsToPixels(360));
    // What is left of the picture's width right of the box: 7215 - 4680 - 2295 = 240 twips, 16
    // pixels at 96 dots per inch.
    lblCredits.set_margin_end(TwipsToPixels(7215 - 4680 - 2295));
    lblCredits.set_size_request(TwipsToPixels(2295), TwipsToPixels(3015));
    lblCredits.set_visible(false);
    // The credits above the names, so that neither covers the other; the screen grows when
    // they need more room than the picture has.
    m_content.append(lblCredits);
    m_content.append(*grid);
    m_overlay.add_overlay(m_content);
    // An overlay takes its size from its main child alone unless told otherwise; without this the
    // window would not grow with the credits.
    m_overlay.set_measure_overlay(m_content, true);
    set_child(m_overlay);
}

void frmSplash::connectClosing()
{
    // Closing: any key, a press on the background or on the name, version or notice; the
    // logo shows the credits; the link opens the maker's site.
    auto keys = Gtk::EventControllerKey::create();
    keys->signal_key_pressed().connect([this](guint, guint, Gdk::ModifierType) {
        close();
        return true;
    }, false);
    add_controller(keys);
    auto background = Gtk::GestureClick::create();
    background->signal_pressed().connect([this](int, double, double) { close(); });
    m_background.add_controller(background);
    for (Gtk::Widget *widget : std::initializer_list<Gtk::Widget *>{&lblCompanyProduct, &lblProductName, &lblVersion, &lblNotice})
        closeOnClick(*widget, [this] { close(); });
    closeOnClick(imgLogo, [this] { ShowCredits(); });
    closeOnClick(lblWarning, [this] { OpenMakerSite(); });

    // Three seconds from when it shows.
    signal_map().connect([this] {
        // A running Timer1 means the credits are showing, and creditsTick starts the countdown
        // itself at their end.
        if (::State().SplashAutoClose && !Timer1.connected())
            startOffTimer();
    });
    DeleteWhenHidden(*this, [this] {
        tmrOff.disconnect();
        Timer1.disconnect();
        m_creditsBuilt = false;
        m_position = 0;
        if (shared == this)
            shared = nullptr;
        // However it closes, the first browser window is what the user sees next (a new
        // one stands in when the first has gone), unless a closing browser window closed it.
        if (!m_forBrowser)
            ShowFirstBrowserWindow();
    });
}

frmSplash::~frmSplash()
{
    // Clears the pointer only if it is still this window's, so a splash presented in the meantime
    // keeps its place.
    if (shared == this)
        shared = nullptr;
}

// Runs whatever action it is given, not just closing. The press is claimed in the capture phase,
// and the action waits for the release.
void frmSplash::closeOnClick(Gtk::Widget &widget, std::function<void()> action)
{
    // Its own press and release: the press does not reach the background's.
    auto click = Gtk::GestureClick::create();
    click->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    click->signal_pressed().connect([click](int, double, double) { click->set_state(Gtk::EventSequenceState::CLAIMED); });
    click->signal_released().connect([action](int, double, double) { action(); });
    widget.add_controller(click);
}

void frmSplash::startOffTimer()
{
    // Dropping the earlier countdown keeps a single one alive and gives the new one its full three
    // seconds.
    tmrOff.disconnect();
    tmrOff = Glib::signal_timeout().connect([this] {
        close();
        return false;
    }, 3000);
}

void frmSplash::ShowCredits()
{
    lblCredits.set_visible(true);
    // A second click on the logo must not add another timer, or the blocks would come twice as
    // fast and only the newer timer could be stopped.
    if (!Timer1.connected())
        Timer1 = Glib::signal_timeout().connect([this] {
            creditsTick();
            return true;
        }, 700);
    tmrOff.disconnect(); // no closing by itself while the credits run
}

void frmSplash::creditsTick()
{
    if (!m_creditsBuilt) {
        m_credits = CreditBlocks();
        m_creditsBuilt = true;
    }
    // Running past the list counts as the end too, so the index stays in range even without the
    // mark.
    const std::string entry = m_position < m_credits.size() ? m_credits[m_position] : "END";
    if (entry != "END") {
        lblCredits.set_text(lblCredits.get_text() + entry + "\r\n\r\n");
        ++m_position;
        return;
    }
    // Timer1 keeps running, so the credits start over until the splash closes. Five blocks and the
    // mark take six ticks, 4.2 seconds; the countdown then allows four more ticks before closing.
    // A full pass must stay longer than three seconds, since each end restarts the countdown and a
    // shorter pass would put off closing for good.
    if (::State().SplashAutoClose)
        startOffTimer();
    m_position = 0;
    lblCredits.set_text("");
}

void frmSplash::OpenMakerSite()
{
    // With no browser windows to ask, or no window opened, the click still closes the splash.
    if (BrowserWindows *windows = BrowserWindows::get())
        if (BrowserWindow *window = windows->openWindow())
            window->GoToMakerSite();
    close();
}

void ShowFirstBrowserWindow()
{
    // Does nothing when there is no BrowserWindows object.
    if (BrowserWindows *windows = BrowserWindows::get())
        windows->showFirstWindow();
}
