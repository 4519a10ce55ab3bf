// The start-up screen, which is also the About box: the product's name and version over
// the dock picture, credits behind the logo, and a link to the maker's site. At start-up it
// closes by itself after 3 seconds (or at a key or a click) while the first window's page
// loads behind it; however it closes, the first browser window shows next.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/picture.h>
#include <gtkmm/window.h>
#include <sigc++/connection.h>
#include <string>
#include <vector>

class frmSplash : public Gtk::Window {
public:
    // Shows the screen (over parent for About); SplashAutoClose decides whether it closes
    // by itself. It deletes itself when closed.
    static frmSplash *Present(Gtk::Window *parent = nullptr);
    static frmSplash *Instance();
    // Closes it without showing the first window (a browser window is closing).
    static void CloseForBrowser();

    static std::vector<std::string> CreditBlocks();
    void ShowCredits();
    void OpenMakerSite();
    bool ClosesByItself() const { return tmrOff.connected(); }

    Gtk::Label lblCompanyProduct{"Kestrova"};
    Gtk::Label lblProductName{"Vantorell"};
    Gtk::Label lblVersion;
    Gtk::Label lblNotice{"Kestrova Software"};
    Gtk::Label lblWarning{"Visit the Kestrova web site for more great software!"};
    Gtk::Image imgLogo;
    Gtk::Label lblCredits;

private:
    void buildLayout();
    void connectClosing();
    explicit frmSplash(Gtk::Window *parent);
    ~frmSplash() override;
    void creditsTick();
    void startOffTimer();
    void closeOnClick(Gtk::Widget &widget, std::function<void()> action);

    Gtk::Overlay m_overlay;
    Gtk::Picture m_background;
    Gtk::Box m_content{Gtk::Orientation::VERTICAL, 4};
    std::vector<std::string> m_credits;
    bool m_creditsBuilt = false;
    size_t m_position = 0;
    bool m_forBrowser = false;
    sigc::connection tmrOff, Timer1;
};

// Shows the first browser window, or a new one in its place when it has closed.
void ShowFirstBrowserWindow();
