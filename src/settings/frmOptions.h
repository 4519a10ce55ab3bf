// Settings and Preferences: the program-wide preferences in one modal dialog. Opening
// copies the settings into the controls; Save Settings copies them back, re-themes the
// first window and stores everything; Cancel copies nothing back.
#pragma once

#include "ui/Lifetime.h"
#include "core/settings/modDefenitions.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/listbox.h>
#include <gtkmm/notebook.h>
#include <gtkmm/picture.h>
#include <gtkmm/window.h>
#include <array>
#include <memory>
#include <sigc++/connection.h>
#include <cstdint>
#include <string>
#include <vector>

class BrowserWindow;

class frmOptions : public Gtk::Window {
public:
    // Opens the dialog over its browser window; it deletes itself when closed.
    static frmOptions *Show(BrowserWindow &owner);

    void AddFileType();
    void DeleteFileType();
    // False (and the user told) when a position box will not do; nothing is saved then.
    bool SaveSettingsFromDialog();
    std::vector<std::string> fileTypes() const { return m_types; }

    Gtk::Notebook OptionsTab, SSTab2;
    Gtk::Button cmdOk{"Save Settings"}, cmdCancel{"Cancel"}, cmdHelp{"Help"};
    // System
    Gtk::DropDown cmbCtrlN;
    Gtk::CheckButton chkPromptNewWindow{"Prompt when a new window request is made"};
    Gtk::CheckButton chkSoundsOnOff{"Toggle Sounds On/Off"}, chkTabsSounds{"Tabs Sounds"}, chkPageSourceSounds{"Page Source"},
        chkDownloadManagerSounds{"Download Manager"}, chkPageToolsSounds{"Page Tools"}, chkOtherSounds{"Other Sounds"};
    // Page Source
    Gtk::CheckButton chkDownloadSource{"Download the HTML source for the web page automatically"};
    Gtk::CheckButton chkColorCodeTags{"ColorCode the HTML tags automatically"};
    Gtk::Button cmdChooseFontColor{"Choose the color of the font..."}, cmdChooseHTMLTagColor{"Choose the color of the HTML tags..."};
    std::array<Gtk::DrawingArea, 2> lblHTMLTagsColor; // 0: tags, 1: font
    Gtk::Entry txtDefaultSaveDirectory;
    Gtk::Button cmdBrowse{"Browse..."};
    // Launch Options
    Gtk::CheckButton chkSplash{"View Splash Screen on Start Up"};
    Gtk::CheckButton optMaximized{"Launch browser maximized"}, optWindowPos{"Remember window position on exit"},
        optLaunchPos{"Always launch browser at this position"};
    Gtk::Entry txtXPos, txtYPos, txtWindowHeight, txtWindowWidth;
    Gtk::Button cmdXPos{"Get X Position"}, cmdYPos{"Get Y Position"}, cmdGetHeight{"Get Height"}, cmdGetWidth{"Get Width"};
    // Download Manager
    Gtk::CheckButton optNeverQueue{"Never queue downloads"}, optQueue{"Do not prompt but queue downloads"},
        optPrompt{"Prompt before queueing download"};
    Gtk::ListBox lstFileTypes;
    Gtk::Entry txtFileType;
    Gtk::Button cmdDMAddFileType{"Add File Type"}, cmdDeleteFileType{"Delete File Type"};
    // Themes
    Gtk::ListBox lstThemes;
    // The master sound switch and the five categories as they were when the dialog opened.
    static constexpr bool ProgramState::*SoundSwitches[] = {&ProgramState::SoundsOn, &ProgramState::TabsSounds,
                                                            &ProgramState::PageSourceSounds, &ProgramState::DownloadSounds,
                                                            &ProgramState::PageToolsSounds, &ProgramState::OtherSounds};
    bool m_soundsBefore[6] = {};
    bool m_saved = false;
    void restoreSounds() const;
    int m_themeChoice = -1;    // the theme picked (the stored one until the user picks another)
    bool m_themeInput = false;         // a click or key of the user's on the list is under way
    bool m_themeFocusEntering = false; // the focus is coming into the list just now
    void selectTheme(int theme);
    std::array<Gtk::Picture, 6> preview; // Back, Refresh, Stop, Forward, Go, BackGround

private:
    explicit frmOptions(BrowserWindow &owner);
    ~frmOptions() override;
    Gtk::Widget &buildSystemTab();
    Gtk::Widget &buildPageSourceTab();
    Gtk::Widget &buildLaunchTab();
    Gtk::Widget &buildDownloadTab();
    Gtk::Widget &buildThemesTab();
    void loadFromState();
    void soundMasterChanged();
    void updateLaunchEnabling();
    void updateQueueEnabling();
    void giveAccessKeys();
    void showThemePreview();
    void setSample(int index, int32_t colour);
    void listFileTypes();
    BrowserWindow *referenceWindow() const;

    BrowserWindow &m_owner;
    sigc::connection m_ownerGoes;
    LifeGuard m_life; // for the answers of its dialogs
    std::array<int32_t, 2> m_colours{};
    std::vector<std::string> m_types; // the rows of lstFileTypes
    Gtk::Box m_content{Gtk::Orientation::VERTICAL, 8};
};
