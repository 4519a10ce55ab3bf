/*
 * Loads a version page into a web view that is not shown, compares the version it states with the
 * running one and, if the user agrees, starts the separate upgrade program. A check goes from
 * CheckForUpdate() through pageArrived(), where a script collects the page's elements, to
 * readPage(), which decides what to show and whether cmdUpdate is enabled. m_checking marks the
 * check under way, and load events outside it are ignored. The size and address found are kept in
 * function statics, which UpdateNow() checks again before passing them on.
 */
#include "frmCheckForUpdates.h"

#include "web/HelpWindow.h"
#include "core/desktop/AppPath.h"
#include "web/BrowserWindows.h"
#include "core/settings/BuildSetting.h"
#include "BuildSettings.h"
#include "ui/MessageBox.h"
#include "core/upgrade/UpgradeArguments.h"
#include "core/upgrade/VersionPage.h"
#include "ui/X11Placement.h"
#include "ui/Lifetime.h"

#include <glibmm/main.h>
#include <glibmm/spawn.h>
#include <gtkmm/cssprovider.h>
#include <stdexcept>

namespace {
const char PackageManagedText[] =
    "This copy was installed by your system's package manager: updates come through the package manager.";
const char UpgradeTitle[] = "Upgrade to Newer Version";

// Copies the script's rows into structs, in page order. A null or non-array value gives an empty
// list, and a row that is not itself an array is left out.
std::vector<PageElement> elementsOf(JSCValue *rows)
{
    std::vector<PageElement> elements;
    if (!rows || !jsc_value_is_array(rows))
        return elements;
    g_autoptr(JSCValue) lengthValue = jsc_value_object_get_property(rows, "length");
    const int length = int(jsc_value_to_int32(lengthValue));
    auto text = [](JSCValue *row, unsigned index) {
        g_autoptr(JSCValue) cell = jsc_value_object_get_property_at_index(row, index);
        g_autofree char *chars = jsc_value_to_string(cell);
        return std::string(chars ? chars : "");
    };
    for (int i = 0; i < length; ++i) {
        g_autoptr(JSCValue) row = jsc_value_object_get_property_at_index(rows, unsigned(i));
        if (jsc_value_is_array(row))
            elements.push_back({text(row, 0), text(row, 1), text(row, 2)});
    }
    return elements;
}
}

// A function static shared by each dialog of this run. It is returned by reference because
// readPage() hands it on to be filled, and offerProblem() and UpdateNow() read it later.
std::string &frmCheckForUpdates::FileSize()
{
    static std::string text;
    return text;
}

std::string &frmCheckForUpdates::LocationUrl()
{
    static std::string text;
    return text;
}

// The caller does not own the pointer: closing hides the window, and DeleteWhenHidden() in the
// constructor ties deletion to that. It must not be used once the dialog has closed.
frmCheckForUpdates *frmCheckForUpdates::Show(Gtk::Window &parent)
{
    auto *dialog = new frmCheckForUpdates(parent);
    dialog->present();
    return dialog;
}

frmCheckForUpdates::frmCheckForUpdates(Gtk::Window &parent) : m_parent(parent)
{
    set_name("frmCheckForUpdates");
    set_title("Check for Version Updates");
    set_transient_for(parent);
    set_modal(true);
    set_hide_on_close(true);
    MakeFixedDialog(*this);
    // The static initialiser runs once per process, so opening the dialog again does not add a
    // second provider. The provider applies to the whole display, hence the selectors by widget
    // name.
    static const bool looked = [this] {
        auto css = Gtk::CssProvider::create();
        css->load_from_data("#frmCheckForUpdates label { color: rgb(0, 0, 192); } #lblVersion { font-size: 12pt; font-weight: bold; }");
        Gtk::StyleContext::add_provider_for_display(get_display(), css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    (void)looked;

    lblVersion.set_name("lblVersion");
    lblVersion.set_text("Current Version: " + VersionText(KV_VERSION_MAJOR, KV_VERSION_MINOR, KV_VERSION_REVISION));
    for (Gtk::Label *label : {&lblVersion, &lblProgress, &lblUpdate}) {
        label->set_justify(Gtk::Justification::CENTER);
        label->set_wrap(true);
        label->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
        label->set_hexpand(true);
    }
    // The result wraps within its column and the window grows downwards for it, so a long
    // text is shown whole and the button beside it keeps its width.
    lblUpdate.set_name("lblUpdate");
    lblUpdate.set_width_chars(30);
    lblUpdate.set_max_width_chars(34);
    lblUpdate.set_visible(false);
    lblProgress.set_name("lblProgress");
    cmdUpdate.set_sensitive(false);
    cmdUpdate.set_valign(Gtk::Align::CENTER);
    cmdUpdate.set_hexpand(false);
    ProgressBar1.set_name("ProgressBar1");
    ProgressBar1.set_fraction(0);
    m_grid.set_margin(12);
    m_grid.set_row_spacing(8);
    m_grid.set_column_spacing(12);
    m_grid.attach(lblVersion, 0, 0, 2, 1);
    m_grid.attach(cmdCheck, 0, 1);
    m_grid.attach(cmdExit, 1, 1);
    m_grid.attach(lblProgress, 0, 2, 2, 1);
    m_grid.attach(ProgressBar1, 0, 3, 2, 1);
    m_grid.attach(lblUpdate, 0, 4);
    m_grid.attach(cmdUpdate, 1, 4);
    set_child(m_grid);
    set_default_widget(cmdCheck);
    PlainAccessibleNames({&cmdCheck, &cmdExit, &cmdUpdate});
    CloseOnEscape(*this);
    AddHelpKey(*this, [] { return std::string("version-updater.html"); });

    // The bar follows a check only: loading the blank page first leaves it empty.
    WebBrowser1.ProgressChange.connect([this] {
        if (m_checking)
            ProgressBar1.set_fraction(webkit_web_view_get_estimated_load_progress(WebBrowser1.view()));
    });
    WebBrowser1.DownloadComplete.connect([this] { pageArrived(); });
    WebBrowser1.LoadFailed.connect([this](const std::string &, const std::string &) {
        if (m_checking)
            showError();
    });
    cmdCheck.signal_clicked().connect([this] { CheckForUpdate(); });
    cmdExit.signal_clicked().connect([this] { close(); });
    cmdUpdate.signal_clicked().connect([this] { UpdateNow(); });
    // The parent can outlive this dialog and the lambda holds a bare this, so the connection is
    // kept and cut below; otherwise a later hide would call into a deleted object.
    m_parentGoes = parent.signal_hide().connect([this] { close(); });
    DeleteWhenHidden(*this, [this] {
        m_parentGoes.disconnect();
    });
    WebBrowser1.Navigate2("about:blank");
}

void frmCheckForUpdates::CheckForUpdate()
{
    lblProgress.set_text("Now fetching version information...");
    ProgressBar1.set_fraction(0);
    // Set before navigating, since progress, arrival and failure are all ignored while it is
    // false.
    m_checking = true;
    WebBrowser1.Navigate2(BuildSettingValue(BuildSetting::VersionPageURL));
}

void frmCheckForUpdates::showResult(const std::string &text)
{
    lblUpdate.set_visible(true);
    lblUpdate.set_text(text);
}

void frmCheckForUpdates::showError()
{
    m_checking = false;
    showResult("There was an error retrieving version information.  Please check for update information latter.");
    Checked.emit();
}

void frmCheckForUpdates::pageArrived()
{
    const std::string location = WebBrowser1.LocationURL();
    // m_checking alone is not enough: the blank page from the constructor may finish loading after
    // a click has already set it, and would then be read as the version page.
    if (!m_checking || location.empty() || g_ascii_strcasecmp(location.c_str(), "about:blank") == 0)
        return;
    lblProgress.set_text("Version Information Download Complete.");
    // The TITLE and META elements in document order, read in our own script world; an
    // overlong text is replaced by one that no check accepts.
    WebBrowser1.RunInOwnWorld(R"js(
        const limit = 8192; // no address or number of the page is longer
        const cut = (t) => { t = String(t); return t.length > limit ? " (too long)" : t; };
        const out = [];
        for (const e of document.getElementsByTagName("*")) {
            const tag = String(e.tagName).toUpperCase();
            if (tag === "TITLE")
                out.push([tag, cut(e.innerHTML), ""]);
            else if (tag === "META")
                out.push([tag, cut(e.getAttribute("content") || ""), cut(e.getAttribute("name") || "")]);
            if (out.length >= 10000)
                break;
        }
        return out;)js",
                              [this](JSCValue *rows) { readPage(rows); });
}

void frmCheckForUpdates::readPage(JSCValue *rows)
{
    m_checking = false;
    // Without rows there is nothing to judge: the old result is blanked, and Checked still fires
    // so that a listener is not left waiting.
    if (!rows) {
        lblUpdate.set_text("");
        Checked.emit();
        return;
    }
    try {
        const VersionPageResult page = ReadVersionPage(elementsOf(rows), FileSize(), LocationUrl());
        if (page.outcome == VersionPageResult::Error) {
            showError();
            return;
        }
        if (!page.valuesFound) {
            Checked.emit();
            return;
        }
        if (!IsNewerThanRunning(page.major, page.minor, page.revision)) {
            showResult("No new version information found.  Please check for a new version latter.");
        } else {
            std::string found = "New version information found.\nVersion Found: " + VersionText(page.major, page.minor, page.revision);
            // Files the package manager owns are replaced by the package manager only; what
            // the upgrader would refuse is not offered, and the user is told why at once.
            std::optional<std::string> problem;
            if (IsPackageManaged())
                found += std::string("\n") + PackageManagedText;
            else if ((problem = offerProblem()))
                found += "\nIt cannot be downloaded from here: " + *problem;
            showResult(found);
            // Both tests are needed: for a packaged copy offerProblem() is not called, so problem
            // is empty there although nothing may be offered.
            cmdUpdate.set_sensitive(!IsPackageManaged() && !problem);
        }
    } catch (const std::exception &) {
        // Control falls through to the emit below, so a page whose reading throws ends the check
        // like the others.
        showResult("The version information could not be read: a version number is out of range.");
    }
    Checked.emit();
}

// Gives the first reason found, or nothing if the release may be offered. readPage() shows the
// reason; UpdateNow() only tests for one.
std::optional<std::string> frmCheckForUpdates::offerProblem()
{
    if (std::optional<std::string> problem = UpgradeArgumentsProblem(LocationUrl(), FileSize()))
        return problem;
    // The address goes onto the downloader's command line, which every user of the machine
    // can read: one with a user name or password is not handed over.
    GUri *address = g_uri_parse(LocationUrl().c_str(), G_URI_FLAGS_ENCODED, nullptr);
    // Without its has-password flag GLib returns the whole part before the @ as the user, so a
    // name with a password is caught by the first test already. Only a bool is kept, because both
    // strings belong to the GUri and go with it.
    const bool credentials = address && (g_uri_get_user(address) || g_uri_get_password(address));
    if (address)
        g_uri_unref(address);
    if (credentials)
        return std::string("its download address holds a user name or password, which other users of this computer could read.");
    return std::nullopt;
}

void frmCheckForUpdates::UpdateNow()
{
    if (IsPackageManaged()) {
        ShowMessage(this, PackageManagedText, UpgradeTitle);
        return;
    }
    AskYesNo(this, "The Vantorell must be shutdown before it can be upgraded.\nOk to Shutdown and Upgrade?", UpgradeTitle,
             [this](bool yes) {
                 if (!yes)
                     return;
                 // Two separate arguments, exactly as the downloader accepts them: an http(s)
                 // address and a size in range. The page chose them, so nothing else ever
                 // reaches a program's arguments.
                 const std::string location = LocationUrl(), size = FileSize();
                 // The user's answer arrives some time after the button was enabled, so the texts
                 // are judged again as they stand at this moment.
                 if (!CheckUpgradeArguments(location, size) || offerProblem()) {
                     showError();
                     return;
                 }
                 try {
                     // No shell is involved, so spaces or quotes in the address have no special
                     // meaning. The call does not wait for the program to end, and a failed start
                     // throws.
                     Glib::spawn_async("", std::vector<std::string>{AppPath() + "/upgrade-vantorell", location, size},
                                       Glib::SpawnFlags::DEFAULT);
                 } catch (const Glib::Error &error) {
                     ShowMessage(this, "The upgrade downloader could not be started: " + std::string(error.what()), UpgradeTitle);
                     return;
                 }
                 // Reached only once the downloader has started, so a failed start leaves the
                 // browser open. Closing sets off this dialog's deletion, and the code after it
                 // uses no member.
                 close();
                 if (BrowserWindows *windows = BrowserWindows::get())
                     windows->closeAll();
             });
}
