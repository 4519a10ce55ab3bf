/*
 * Shows the program's settings in tabs and writes them back when they are saved. The constructor
 * builds the tabs, keeps a copy of the sound switches and then has loadFromState fill the controls
 * from State. Changes wait in the controls and in m_colours, m_types and m_themeChoice until
 * SaveSettingsFromDialog has made its checks and stores them. The sound switches are the
 * exception: soundMasterChanged writes them to State while the dialog is open, and restoreSounds
 * puts the copy back when it closes unsaved.
 */
#include "frmOptions.h"
#include "ui/Lifetime.h"
#include <gdk/x11/gdkx.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/eventcontrollerlegacy.h>
#include <glibmm/main.h>

#include "core/desktop/AppPath.h"
#include "ui/CommonDialogs.h"
#include "core/downloads/FileTypeTable.h"
#include "web/HelpWindow.h"
#include "ui/AccessibleNames.h"
#include "ui/MessageBox.h"
#include "core/settings/SettingsStore.h"
#include "core/text/Text.h"
#include "core/settings/Twips.h"
#include "ui/X11Placement.h"
#include "web/BrowserWindows.h"
#include "core/settings/modDefenitions.h"
#include "core/settings/SettingsSaver.h"
#include "core/settings/modSaveSettings.h"

#include <glibmm/main.h>
#include <gtkmm/frame.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stringlist.h>

#include <algorithm>
#include <optional>

#include "OptionsParts.h"

using namespace OptionsParts;

namespace {
// In the order of the entries of cmbCtrlN: the position in the list is the index here, both when
// loading and when saving, so 2 stands for OpenWebSite.
const char *const CtrlNValues[] = {"OpenBlank", "OpenCurrent", "OpenWebSite"};

} // namespace

// Makes the dialog on the heap and returns without waiting for an answer. Nothing here deletes it;
// the constructor gives it to DeleteWhenHidden, so the returned pointer must not be used once the
// dialog has closed.
frmOptions *frmOptions::Show(BrowserWindow &owner)
{
    auto *dialog = new frmOptions(owner);
    dialog->present();
    // The first key goes to the first setting, not to the tabs' panel.
    if (Gtk::Widget *first = dialog->cmbCtrlN.get_first_child())
        first->grab_focus();
    return dialog;
}

frmOptions::frmOptions(BrowserWindow &owner) : m_owner(owner)
{
    set_name("frmOptions");
    set_title("Settings and Preferences");
    set_transient_for(owner.window());
    set_modal(true);
    set_hide_on_close(true);
    MakeFixedDialog(*this);

    SSTab2.append_page(buildSystemTab(), "System");
    SSTab2.append_page(buildPageSourceTab(), "Page Source");
    SSTab2.append_page(buildLaunchTab(), "Launch Options");
    OptionsTab.append_page(SSTab2, "General Settings");
    OptionsTab.append_page(buildDownloadTab(), "Download Manager");
    OptionsTab.append_page(buildThemesTab(), "Themes");
    NameNotebookTabs(SSTab2);
    NameNotebookTabs(OptionsTab);
    SSTab2.set_margin(8);
    auto *buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    buttons->append(cmdOk);
    buttons->append(cmdCancel);
    buttons->append(cmdHelp);
    giveAccessKeys();
    // Enter saves, from a box as from anywhere a control does not take it itself.
    set_default_widget(cmdOk);
    for (Gtk::Entry *box : {&txtXPos, &txtYPos, &txtWindowHeight, &txtWindowWidth})
        box->set_activates_default(true);

    m_content.set_margin(12);
    m_content.append(OptionsTab);
    m_content.append(*buttons);
    set_child(m_content);
    CloseOnEscape(*this);
    // F1: the part of the settings' topic that tells of the tab in front.
    AddHelpKey(*this, [this] {
        // The arrays follow the order in which the pages were appended. Page 1 of the outer tabs
        // is the Download Manager, so others[0]; a page number outside the arrays, such as -1 for
        // none, gives the general topic.
        const char *const general[] = {"settings.html#general", "settings.html#page-source", "settings.html#launch"};
        const char *const others[] = {"settings.html#downloads", "settings.html#themes"};
        const int tab = OptionsTab.get_current_page(), inner = SSTab2.get_current_page();
        if (tab == 0)
            return std::string(inner >= 0 && inner < 3 ? general[inner] : SettingsDialogHelpTopic);
        return std::string(tab >= 1 && tab <= 2 ? others[tab - 1] : SettingsDialogHelpTopic);
    });

    cmdOk.signal_clicked().connect([this] {
        if (SaveSettingsFromDialog())
            close();
    });
    cmdCancel.signal_clicked().connect([this] { close(); });
    cmdHelp.signal_clicked().connect([this] { ShowHelp(this, HelpPlace::Topic, SettingsDialogHelpTopic); });
    DeleteWhenHidden(*this, [this] {
        // The sound switches act at once while the dialog is open; closed without Save
        // Settings, they are what they were, as is everything else.
        if (!m_saved)
            restoreSounds();
    });
    // A page may close the window the dialog belongs to: the dialog goes with it.
    m_ownerGoes = owner.window().signal_hide().connect([this] { close(); });
    // Has to come before loadFromState, which ends in soundMasterChanged and so already writes the
    // sound switches in State. m_soundsBefore has the order of SoundSwitches.
    for (size_t i = 0; i < std::size(SoundSwitches); ++i)
        m_soundsBefore[i] = ::State().*SoundSwitches[i];
    loadFromState();
}

frmOptions::~frmOptions()
{
    // The owner may outlive the dialog: without this, its next hide would call close() on a
    // deleted object.
    m_ownerGoes.disconnect();
}

void frmOptions::giveAccessKeys()
{
    // The dialog's own buttons are there on every tab: each tab's controls take other letters.
    const std::string always = GiveAccessKeys({&cmdOk, &cmdCancel, &cmdHelp});
    GiveAccessKeys({&chkPromptNewWindow, &chkSoundsOnOff, &chkTabsSounds, &chkPageSourceSounds, &chkDownloadManagerSounds,
                    &chkPageToolsSounds, &chkOtherSounds}, always);
    GiveAccessKeys({&chkDownloadSource, &chkColorCodeTags, &cmdChooseFontColor, &cmdChooseHTMLTagColor, &cmdBrowse}, always);
    GiveAccessKeys({&chkSplash, &optMaximized, &optWindowPos, &optLaunchPos, &cmdXPos, &cmdYPos, &cmdGetHeight, &cmdGetWidth},
                   always);
    GiveAccessKeys({&optNeverQueue, &optQueue, &optPrompt, &cmdDMAddFileType, &cmdDeleteFileType}, always);
}

Gtk::Widget &frmOptions::buildSystemTab()
{
    Gtk::Box &page = column();
    cmbCtrlN.set_model(Gtk::StringList::create({"Opens a new window with a blank page", "Opens a new window with the current URL",
                                                "Opens a new window with a prompt for a new URL"}));
    NameDropDown(cmbCtrlN, "[ctrl+n] key combination"); // the frame's caption names the list
    page.append(framed("[ctrl+n] key combination", cmbCtrlN));
    page.append(chkPromptNewWindow);
    auto *grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_row_spacing(4);
    grid->set_column_spacing(16);
    grid->attach(chkSoundsOnOff, 0, 0, 2, 1);
    grid->attach(chkTabsSounds, 0, 1);
    grid->attach(chkPageSourceSounds, 1, 1);
    grid->attach(chkDownloadManagerSounds, 0, 2);
    grid->attach(chkPageToolsSounds, 1, 2);
    grid->attach(chkOtherSounds, 0, 3);
    page.append(framed("Sound Options", *grid));
    chkSoundsOnOff.signal_toggled().connect([this] { soundMasterChanged(); });
    return page;
}

Gtk::Widget &frmOptions::buildPageSourceTab()
{
    Gtk::Box &page = column();
    page.append(chkDownloadSource);
    page.append(chkColorCodeTags);
    // Font first, then tags, though the indexes run the other way: 0 is the tag colour and 1 the
    // font colour in m_colours and lblHTMLTagsColor, as in loadFromState.
    for (int i : {1, 0}) {
        Gtk::Button &button = i == 1 ? cmdChooseFontColor : cmdChooseHTMLTagColor;
        Gtk::DrawingArea &sample = lblHTMLTagsColor[size_t(i)];
        sample.set_content_width(40);
        sample.set_content_height(20);
        sample.set_valign(Gtk::Align::CENTER);
        sample.set_draw_func([this, i](const Cairo::RefPtr<Cairo::Context> &cr, int width, int height) {
            const int32_t c = m_colours[size_t(i)];
            // Red sits in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128 /
            // 255 or about 0.5, and blue 1.
            cr->set_source_rgb((c & 0xff) / 255.0, (c >> 8 & 0xff) / 255.0, (c >> 16 & 0xff) / 255.0);
            cr->paint();
            cr->set_source_rgb(0, 0, 0);
            // The half-pixel offset puts the 1-pixel line on whole pixels, so the frame is drawn
            // sharp and inside the area.
            cr->rectangle(0.5, 0.5, width - 1, height - 1);
            cr->set_line_width(1);
            cr->stroke();
        });
        auto *row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        row->append(button);
        row->append(sample);
        page.append(*row);
        button.signal_clicked().connect([this, i] {
            // The colour arrives in a callback that may come after the dialog is gone; the token
            // is tested before setSample touches a member. An empty answer leaves the colour as it
            // was.
            ChooseColour(*this, m_colours[size_t(i)], [this, i, alive = m_life.Token()](std::optional<int32_t> colour) {
                if (colour && !alive.expired())
                    setSample(i, *colour);
            });
        });
    }
    page.append(plainLabel("Choose the default save directory:"));
    txtDefaultSaveDirectory.set_editable(false);
    txtDefaultSaveDirectory.set_hexpand(true);
    name(txtDefaultSaveDirectory, "Choose the default save directory:");
    auto *row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    row->append(txtDefaultSaveDirectory);
    row->append(cmdBrowse);
    page.append(*row);
    cmdBrowse.signal_clicked().connect([this] {
        // The same token test as for the colours guards this callback. The box cannot be typed
        // into, so this button is how the user changes the folder.
        BrowseForFolder(*this, "Find a folder to use as Default Save Folder...",
                        [this, alive = m_life.Token()](std::optional<std::string> folder) {
            if (folder && !alive.expired())
                txtDefaultSaveDirectory.set_text(text::Left(*folder, 260));
        });
    });
    return page;
}

Gtk::Widget &frmOptions::buildLaunchTab()
{
    Gtk::Box &page = column();
    optWindowPos.set_group(optMaximized);
    optLaunchPos.set_group(optMaximized);
    ReadAsOptions({&optMaximized, &optWindowPos, &optLaunchPos});
    for (Gtk::Widget *w : std::initializer_list<Gtk::Widget *>{&chkSplash, &optMaximized, &optWindowPos, &optLaunchPos})
        page.append(*w);
    page.append(plainLabel("Get current window position and height"));
    auto *grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_row_spacing(4);
    grid->set_column_spacing(8);
    const struct {
        const char *caption;
        Gtk::Entry *box;
        Gtk::Button *get;
    } rows[] = {{"X:", &txtXPos, &cmdXPos}, {"Y:", &txtYPos, &cmdYPos}, {"Height:", &txtWindowHeight, &cmdGetHeight},
                {"Width:", &txtWindowWidth, &cmdGetWidth}};
    for (int r = 0; r < 4; ++r) {
        auto &label = plainLabel(rows[r].caption);
        rows[r].box->set_width_chars(8);
        name(*rows[r].box, rows[r].caption);
        grid->attach(label, 0, r);
        grid->attach(*rows[r].box, 1, r);
        grid->attach(*rows[r].get, 2, r);
    }
    page.append(*grid);
    if (GdkDisplay *display = gdk_display_get_default(); display && !GDK_IS_X11_DISPLAY(display)) {
        // Wayland lets no program place its windows.
        Gtk::Label &note = plainLabel("Under Wayland the desktop places the windows: a position set here is not used.");
        note.set_name("lblWaylandPlaces");
        page.append(note);
    }
    // Each writes the first window's outer place, in pixels.
    auto get = [this](Gtk::Entry &box, int OuterRect::*part) {
        BrowserWindow *window = referenceWindow();
        if (!window)
            return;
        // Without an outer rectangle from WindowOuterRect the window's own size is used, with X
        // and Y at 0. The member pointer part picks the one field to write, for example
        // &OuterRect::x for the X box.
        OuterRect outer{0, 0, window->window().get_width(), window->window().get_height()};
        if (const std::optional<OuterRect> framed = WindowOuterRect(window->window()))
            outer = *framed;
        box.set_text(std::to_string(outer.*part));
    };
    // get is captured by copy, as the local lambda ends with this method while the buttons live
    // on.
    cmdXPos.signal_clicked().connect([this, get] { get(txtXPos, &OuterRect::x); });
    cmdYPos.signal_clicked().connect([this, get] { get(txtYPos, &OuterRect::y); });
    cmdGetHeight.signal_clicked().connect([this, get] { get(txtWindowHeight, &OuterRect::height); });
    cmdGetWidth.signal_clicked().connect([this, get] { get(txtWindowWidth, &OuterRect::width); });
    for (Gtk::CheckButton *option : {&optMaximized, &optWindowPos, &optLaunchPos})
        option->signal_toggled().connect([this] { updateLaunchEnabling(); });
    return page;
}

Gtk::Widget &frmOptions::buildThemesTab()
{
    Gtk::Box &page = column();
    auto *grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_row_spacing(8);
    grid->set_column_spacing(8);
    name(lstThemes, "Select a Theme to Use for the Vantorell");
    lstThemes.set_selection_mode(Gtk::SelectionMode::BROWSE);
    for (const char *theme : {"Beach Theme [Default]", "Space Theme", "Winter Theme"})
        lstThemes.append(textRow(theme));
    grid->attach(lstThemes, 0, 0, 5, 1);
    const char *const tips[] = {"Back Button", "Refresh Button", "Stop Button", "Forward Button", "Go Button", "BackGround Image"};
    // tips, preview and the files in showThemePreview share one order: five buttons at 0 to 4,
    // which fill the five columns of row 1, and the background at 5, which spans them in row 2.
    for (size_t i = 0; i < preview.size(); ++i) {
        preview[i].set_tooltip_text(tips[i]);
        name(preview[i], tips[i]);
        preview[i].set_can_shrink(true);
        if (i < 5) {
            preview[i].set_size_request(32, 32);
            grid->attach(preview[i], int(i), 1);
        } else {
            preview[i].set_size_request(300, 70);
            preview[i].set_content_fit(Gtk::ContentFit::COVER);
            grid->attach(preview[i], 0, 2, 5, 1);
        }
    }
    page.append(framed("Select a Theme to Use for the Vantorell", *grid));
    // The list moves its selection by itself when the focus comes into it (a tab switched
    // to): that is no choice, and the theme chosen stays. A click or key of the user's that
    // brings the focus in does choose.
    auto input = Gtk::EventControllerLegacy::create();
    // The capture phase shows the press here before the list's rows handle it, so m_themeInput is
    // already set when the selection signal comes.
    input->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    input->signal_event().connect([this](const Glib::RefPtr<const Gdk::Event> &event) {
        const Gdk::Event::Type type = event->get_event_type();
        if (type == Gdk::Event::Type::BUTTON_PRESS || type == Gdk::Event::Type::KEY_PRESS || type == Gdk::Event::Type::TOUCH_BEGIN) {
            m_themeInput = true;
            // The flag holds only until the main loop is next idle. track_obj ties the idle call
            // to the dialog, so it is dropped if the dialog is deleted first.
            Glib::signal_idle().connect_once(sigc::track_obj([this] { m_themeInput = false; }, *this));
        }
        return false;
    }, false);
    lstThemes.add_controller(input);
    auto focus = Gtk::EventControllerFocus::create();
    focus->signal_enter().connect([this] {
        m_themeFocusEntering = true;
        Glib::signal_idle().connect_once(sigc::track_obj([this] { m_themeFocusEntering = false; }, *this));
    });
    lstThemes.add_controller(focus);
    // A row is taken as the choice unless the focus is just coming in without a press; -1 in
    // m_themeChoice, set by selectTheme, overrides that. Otherwise the chosen row is selected
    // again from an idle call, after the list has finished its own move: with theme 2 chosen and
    // the focus moving the selection to row 0, m_themeChoice stays 2 and selectTheme(2) follows.
    lstThemes.signal_row_selected().connect([this](Gtk::ListBoxRow *row) {
        if (row && (!m_themeFocusEntering || m_themeInput || m_themeChoice < 0))
            m_themeChoice = row->get_index();
        else if (Gtk::ListBoxRow *chosen = lstThemes.get_row_at_index(std::max(0, m_themeChoice)); chosen && chosen != row)
            Glib::signal_idle().connect_once(sigc::track_obj([this] { selectTheme(m_themeChoice); }, *this));
        showThemePreview();
    });
    return page;
}

BrowserWindow *frmOptions::referenceWindow() const
{
    // The first window while it is open, else the window the dialog belongs to.
    if (BrowserWindow *first = BrowserWindows::get() ? BrowserWindows::get()->firstWindow() : nullptr)
        return first;
    return &m_owner;
}

void frmOptions::setSample(int index, int32_t colour)
{
    m_colours[size_t(index)] = colour;
    lblHTMLTagsColor[size_t(index)].queue_draw();
}

// Fills the controls from State. The tabs must be built first, as the lists need their model and
// rows. Setting a control may run its toggled handler; the explicit calls to the update methods
// cover the case that nothing toggled.
void frmOptions::loadFromState()
{
    const ProgramState &s = ::State();
    OptionsTab.set_current_page(0);
    SSTab2.set_current_page(0);
    const auto ctrlN = std::find(std::begin(CtrlNValues), std::end(CtrlNValues), s.CtrlNAction);
    // A stored value not in CtrlNValues leaves the list with nothing selected; saving then stores
    // the first value, OpenBlank.
    cmbCtrlN.set_selected(ctrlN == std::end(CtrlNValues) ? GTK_INVALID_LIST_POSITION : guint(ctrlN - std::begin(CtrlNValues)));
    setSample(0, s.TagColor);
    setSample(1, s.FontColor);
    txtDefaultSaveDirectory.set_text(s.DefaultSaveDirectory);
    chkColorCodeTags.set_active(s.AutoColorCode);
    chkDownloadSource.set_active(s.AutoDownloadSource);
    txtXPos.set_text(PixelsText(s.LaunchX));
    txtYPos.set_text(PixelsText(s.LaunchY));
    txtWindowHeight.set_text(PixelsText(s.LaunchHeight));
    txtWindowWidth.set_text(PixelsText(s.LaunchWidth));
    (s.LaunchMaximized ? optMaximized : s.RememberWindowPosition ? optWindowPos : optLaunchPos).set_active(true);
    updateLaunchEnabling();
    chkSplash.set_active(s.LaunchSplashScreen);
    m_types = ListFileTypes();
    listFileTypes();
    (s.DownloadQueue && s.DownloadPrompt ? optPrompt : s.DownloadQueue ? optQueue : optNeverQueue).set_active(true);
    updateQueueEnabling();
    chkPromptNewWindow.set_active(s.PopUpPrompt);
    m_themeChoice = -1;
    // There are three themes: a stored 7 becomes 2 and -1 becomes 0.
    selectTheme(std::clamp(int(s.ThemeIndex), 0, 2));
    // The five boxes come before the master switch. Setting that one can run soundMasterChanged,
    // which copies the boxes into State; with the boxes still unfilled it would clear the very
    // values read here.
    chkTabsSounds.set_active(s.TabsSounds);
    chkPageSourceSounds.set_active(s.PageSourceSounds);
    chkDownloadManagerSounds.set_active(s.DownloadSounds);
    chkPageToolsSounds.set_active(s.PageToolsSounds);
    chkOtherSounds.set_active(s.OtherSounds);
    chkSoundsOnOff.set_active(s.SoundsOn);
    soundMasterChanged(); // also when it did not change: sounds off clears the switches now
}

// Writes each switch as master and box together and leaves the ticks alone: with the master off, a
// ticked box turns grey and its switch false, and turning the master on again brings the switch
// back from the tick.
void frmOptions::soundMasterChanged()
{
    // Takes effect at once and stands even when the dialog is cancelled.
    const bool on = chkSoundsOnOff.get_active();
    ProgramState &s = ::State();
    const std::pair<Gtk::CheckButton *, bool ProgramState::*> boxes[] = {
        {&chkTabsSounds, &ProgramState::TabsSounds},
        {&chkPageSourceSounds, &ProgramState::PageSourceSounds},
        {&chkDownloadManagerSounds, &ProgramState::DownloadSounds},
        {&chkPageToolsSounds, &ProgramState::PageToolsSounds},
        {&chkOtherSounds, &ProgramState::OtherSounds}};
    for (const auto &[box, field] : boxes) {
        box->set_sensitive(on);
        s.*field = on && box->get_active();
    }
}

void frmOptions::updateLaunchEnabling()
{
    const bool positions = optLaunchPos.get_active();
    for (Gtk::Widget *w : std::initializer_list<Gtk::Widget *>{&txtXPos, &txtYPos, &txtWindowHeight, &txtWindowWidth, &cmdXPos,
                                                              &cmdYPos, &cmdGetHeight, &cmdGetWidth})
        w->set_sensitive(positions);
}

void frmOptions::updateQueueEnabling()
{
    const bool queueing = !optNeverQueue.get_active();
    for (Gtk::Widget *w : std::initializer_list<Gtk::Widget *>{&txtFileType, &lstFileTypes, &cmdDMAddFileType, &cmdDeleteFileType})
        w->set_sensitive(queueing);
}

// Selects a theme from code. The -1 makes the row handler accept the row even while the focus is
// coming in; without it the handler could take the change for the list's own move.
void frmOptions::selectTheme(int theme)
{
    m_themeChoice = -1; // taken as chosen
    if (Gtk::ListBoxRow *row = lstThemes.get_row_at_index(theme))
        lstThemes.select_row(*row);
    // Set here as well, so the choice holds even if the row was selected already and no signal
    // comes.
    m_themeChoice = theme;
    showThemePreview();
}

void frmOptions::showThemePreview()
{
    const int theme = std::max(0, m_themeChoice);
    const char *const files[] = {"Back", "Refresh", "Stop", "Forward", "Go", "Background"};
    for (size_t i = 0; i < preview.size(); ++i)
        preview[i].set_filename(ThemeFile(theme, files[i]));
}

void frmOptions::restoreSounds() const
{
    for (size_t i = 0; i < std::size(SoundSwitches); ++i)
        ::State().*SoundSwitches[i] = m_soundsBefore[i];
}

// Checks first and stores afterwards: each return of false lies before the first write to State,
// so a refused save changes no setting. True means stored, and cmdOk then closes the dialog.
bool frmOptions::SaveSettingsFromDialog()
{
    // The position boxes first: nothing is saved while one of them will not do.
    const std::pair<Gtk::Entry *, const char *> boxes[] = {
        {&txtWindowHeight, "Height"}, {&txtWindowWidth, "Width"}, {&txtXPos, "X"}, {&txtYPos, "Y"}};
    // The order of boxes fixes the slots: 0 height, 1 width, 2 X, 3 Y. They hold twips, and the
    // Launch fields below take them in that order.
    int16_t positions[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int16_t> twips = TwipsFromPixelsText(boxes[i].first->get_text());
        if (!twips) {
            // Brings the launch tab to the front, General Settings and then its third page, so
            // that the box in question can be seen.
            OptionsTab.set_current_page(0);
            SSTab2.set_current_page(2);
            ShowMessage(this, std::string("The ") + boxes[i].second + " box needs a number of pixels that fits on a screen.",
                        "Settings and Preferences");
            boxes[i].first->grab_focus();
            return false;
        }
        positions[i] = *twips;
    }
    // A place of its own must be one the screen can show (0 for a size means the usual one).
    if (optLaunchPos.get_active()) {
        const OuterRect area = ScreenWorkArea(*this);
        const int x = TwipsToPixels(positions[2]), y = TwipsToPixels(positions[3]);
        const int width = std::max(1, TwipsToPixels(positions[1])), height = std::max(1, TwipsToPixels(positions[0]));
        // X and Y must not lie before the work area, nor the far edges past it: on an area of 1920
        // x 1080 from 0, X 1800 with width 200 ends at 2000 and is refused. A size of 0 counts as
        // 1 pixel, and an area of no width skips the test.
        if (area.width > 0 && (x < area.x || y < area.y || x + width > area.x + area.width || y + height > area.y + area.height)) {
            OptionsTab.set_current_page(0);
            SSTab2.set_current_page(2);
            ShowMessage(this, "A window at X " + txtXPos.get_text() + ", Y " + txtYPos.get_text() + " of " + txtWindowWidth.get_text()
                                  + " x " + txtWindowHeight.get_text() + " pixels fits on no screen of this desktop.",
                        "Settings and Preferences");
            txtXPos.grab_focus();
            return false;
        }
    }
    ProgramState &s = ::State();
    // Three options become two flags: optPrompt sets both, optQueue only DownloadQueue,
    // optNeverQueue neither. loadFromState tests for both first, otherwise prompting would come
    // back as plain queueing.
    s.DownloadPrompt = optPrompt.get_active();
    s.DownloadQueue = optQueue.get_active() || optPrompt.get_active();
    ReplaceAllFileTypes(m_types);
    // The three launch options become two flags as well: both false means a place of its own, and
    // loadFromState tests LaunchMaximized first.
    s.LaunchMaximized = optMaximized.get_active();
    s.RememberWindowPosition = optWindowPos.get_active();
    s.LaunchHeight = positions[0];
    s.LaunchWidth = positions[1];
    s.LaunchX = positions[2];
    s.LaunchY = positions[3];
    s.AutoColorCode = chkColorCodeTags.get_active();
    s.AutoDownloadSource = chkDownloadSource.get_active();
    s.DefaultSaveDirectory = txtDefaultSaveDirectory.get_text();
    s.TagColor = m_colours[0];
    s.FontColor = m_colours[1];
    s.PopUpPrompt = chkPromptNewWindow.get_active();
    const guint ctrlN = cmbCtrlN.get_selected();
    // Entry 0 and no selection both give the first value, which keeps GTK_INVALID_LIST_POSITION
    // from being used as an index.
    s.CtrlNAction = ctrlN == 1 || ctrlN == 2 ? CtrlNValues[ctrlN] : CtrlNValues[0];
    s.ThemeIndex = int16_t(std::max(0, m_themeChoice));
    if (BrowserWindow *window = referenceWindow())
        window->SetUpTheme(s.ThemeIndex);
    s.LaunchSplashScreen = chkSplash.get_active();
    s.SoundsOn = chkSoundsOnOff.get_active();
    // Stores the ticks themselves, not the values masked by the master switch, so ticks made grey
    // by it are there when the dialog is next opened.
    s.TabsSounds = chkTabsSounds.get_active();
    s.PageSourceSounds = chkPageSourceSounds.get_active();
    s.DownloadSounds = chkDownloadManagerSounds.get_active();
    s.PageToolsSounds = chkPageToolsSounds.get_active();
    s.OtherSounds = chkOtherSounds.get_active();
    SettingsSaver::SaveSettingsNow();
    // Must be set before cmdOk closes the dialog, or the hide callback would put the old sound
    // switches back.
    m_saved = true;
    return true;
}
