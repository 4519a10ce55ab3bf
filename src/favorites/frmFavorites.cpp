/*
 * Shows the Favorites folders and the shortcuts in the current one, opens or deletes a shortcut,
 * and has a dialog that saves a page as a new one. The vectors m_folders and m_files run parallel
 * to the rows of the two lists: a row's index finds its path or name, so each list and its vector
 * are refilled together. Choosing a folder goes through SetFolder, which rereads the files. There
 * is one Favorites window at a time, kept in a file-wide pointer that is cleared when it hides;
 * the dialog uses it to refresh that window after saving.
 */
#include "frmFavorites.h"

#include "core/desktop/AppPath.h"
#include "core/desktop/Favorites.h"
#include "web/HelpWindow.h"
#include "ui/AccessibleNames.h"
#include "ui/MessageBox.h"
#include "core/settings/Twips.h"
#include "core/desktop/WholeFile.h"
#include "ui/X11Placement.h"
#include "web/BrowserWindows.h"
#include "web/HtmlView.h"
#include "ui/Lifetime.h"

#include <glibmm/main.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/stringlist.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// Null while no Favorites window is open. ShowFor sets it; the hide handler and the destructor
// clear it.
frmFavorites *shared = nullptr;

// Turns "/home/Favorites/" into "/home/Favorites". The size check keeps a lone "/" from becoming
// empty. Paths are compared as text here, so both sides need the same form.
std::string withoutSlash(const std::string &folder)
{
    return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

// A row of plain text whose accessible name is the text itself.
Gtk::ListBoxRow *textRow(const std::string &text, int indent)
{
    auto *row = Gtk::make_managed<Gtk::ListBoxRow>();
    auto *label = Gtk::make_managed<Gtk::Label>(text);
    label->set_xalign(0);
    label->set_ellipsize(Pango::EllipsizeMode::END);
    label->set_margin_start(4 + indent);
    label->set_margin_top(2);
    label->set_margin_bottom(2);
    row->set_child(*label);
    gtk_accessible_update_property(GTK_ACCESSIBLE(row->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
    return row;
}

// Removing a row moves the others up, so row 0 is taken until there is none.
void clear(Gtk::ListBox &list)
{
    while (Gtk::Widget *row = list.get_row_at_index(0))
        list.remove(*row);
}
} // namespace

frmFavorites *frmFavorites::Instance()
{
    return shared;
}

// A window already open is reused and handed to the calling browser window. WBFavorites and the
// transient parent change together, so shortcuts open in the window it belongs to.
frmFavorites *frmFavorites::ShowFor(BrowserWindow &window)
{
    if (!shared)
        shared = new frmFavorites;
    shared->WBFavorites = &window;
    shared->set_transient_for(window.window());
    shared->present();
    return shared;
}

// Closing only hides the window; the hide handler set in the constructor then clears the shared
// pointer.
void frmFavorites::CloseIfOpen()
{
    if (shared)
        shared->close();
}

frmFavorites::frmFavorites()
{
    set_name("frmFavorites");
    set_title("Favorites");
    set_hide_on_close(true);
    MakeFixedDialog(*this);
    // The sizes the window was drawn at are its smallest; a larger font makes it larger.
    m_content.set_size_request(TwipsToPixels(4815) - 24, -1);
    m_content.set_margin(12);

    gtk_accessible_update_property(GTK_ACCESSIBLE(Dir1.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Folders", -1);
    gtk_accessible_update_property(GTK_ACCESSIBLE(File1.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Favorites in the folder", -1);
    Dir1.set_name("Dir1");
    File1.set_name("File1");
    // BROWSE holds on to a selected folder, while SINGLE lets the file list have none, which is
    // why opening and deleting first check for an empty name.
    Dir1.set_selection_mode(Gtk::SelectionMode::BROWSE);
    File1.set_selection_mode(Gtk::SelectionMode::SINGLE);
    // A single click only selects, so a favorite can be picked for deletion without being opened.
    File1.set_activate_on_single_click(false);
    m_folderScroller.set_child(Dir1);
    m_folderScroller.set_min_content_height(TwipsToPixels(1665));
    m_folderScroller.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    m_fileScroller.set_child(File1);
    // The difference is 3405; the 1665 taken off is the minimum height given to the folder list
    // above.
    m_fileScroller.set_min_content_height(TwipsToPixels(6270 - 1665 - 1200));
    m_fileScroller.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    m_fileScroller.set_vexpand(true);
    for (Gtk::ScrolledWindow *scroller : {&m_folderScroller, &m_fileScroller})
        scroller->set_has_frame(true);
    m_buttons.set_homogeneous(true);
    for (Gtk::Button *button : {&cmdOpen, &cmdDelete, &cmdClose})
        m_buttons.append(*button);
    m_content.append(m_folderScroller);
    m_content.append(m_buttons);
    m_content.append(m_fileScroller);
    set_child(m_content);
    CloseOnEscape(*this);
    AddHelpKey(*this, [] { return std::string("favorites.html#window"); });

    // Clicks and the arrow keys alike: the file list follows the folder that is current.
    Dir1.signal_row_selected().connect([this](Gtk::ListBoxRow *row) {
        // While m_listing is set the selection is being moved by code, not by the user, and is
        // ignored. The row is null when the selection is cleared, as can happen when rows are
        // removed.
        if (m_listing || !row || row->get_index() < 0 || size_t(row->get_index()) >= m_folders.size())
            return;
        // Selecting the folder already shown does not read its files again.
        if (m_folders[size_t(row->get_index())] != m_folder)
            SetFolder(m_folders[size_t(row->get_index())]);
    });
    File1.signal_row_activated().connect([this](Gtk::ListBoxRow *row) {
        if (row->get_index() >= 0 && size_t(row->get_index()) < m_files.size())
            open(m_files[size_t(row->get_index())]);
    });
    cmdOpen.signal_clicked().connect([this] { OpenSelected(); });
    cmdDelete.signal_clicked().connect([this] { DeleteSelected(); });
    cmdClose.signal_clicked().connect([this] { close(); });
    // Clearing the pointer on hiding lets the next ShowFor build a new window at once. The
    // comparison protects a newer window's pointer from an older one going away.
    DeleteWhenHidden(*this, [this] {
        WBFavorites = nullptr;
        if (shared == this)
            shared = nullptr;
    });

    // Without a Favorites folder the window starts in the home folder. The slash is taken off so
    // that m_folder equals the first entry of m_folders.
    const std::string root = FavoritesFolder();
    m_folder = root.empty() ? HomeFolder() : withoutSlash(root);
    Refresh();
}

frmFavorites::~frmFavorites()
{
    if (shared == this)
        shared = nullptr;
}

// The current folder is settled first, because both listings read it: one to select its row, the
// other to find the files.
void frmFavorites::Refresh()
{
    if (!IsFolder(m_folder))
        m_folder = ConfinedFolder(FavoritesFolder()); // the folder shown is gone
    listFolders();
    listFiles();
}

void frmFavorites::listFolders()
{
    // Clearing and selecting rows emits row_selected; without this flag the handler could call
    // SetFolder while the list is half filled.
    m_listing = true;
    clear(Dir1);
    m_folders.clear();
    const std::string root = FavoritesFolder();
    if (!root.empty()) {
        const std::string top = withoutSlash(root);
        // Each push here is paired with one appended row, which keeps index and path in step.
        m_folders.push_back(top);
        Dir1.append(*textRow("Favorites", 0));
        for (const std::string &folder : FavoriteFolders(top)) {
            // With the root "/h/Favorites/", the folder "/h/Favorites/News/Local" leaves
            // "News/Local". It has one slash, so the depth is 2, the indent 2 * 18 = 36 pixels and
            // the label "Local". This relies on the root ending in a slash.
            const std::string below = folder.substr(root.size());
            const int depth = int(std::count(below.begin(), below.end(), '/')) + 1;
            m_folders.push_back(folder);
            Dir1.append(*textRow(below.substr(below.rfind('/') == std::string::npos ? 0 : below.rfind('/') + 1), depth * 18));
        }
    }
    // A current folder that is not in the list leaves no row chosen here.
    const auto shown = std::find(m_folders.begin(), m_folders.end(), m_folder);
    if (shown != m_folders.end())
        Dir1.select_row(*Dir1.get_row_at_index(int(shown - m_folders.begin())));
    m_listing = false;
}

// Makes a folder current and shows its files. When there is a Favorites folder the path first goes
// through ConfinedFolder, so m_folder may differ from what was passed.
void frmFavorites::SetFolder(const std::string &path)
{
    m_folder = FavoritesFolder().empty() ? path : ConfinedFolder(path);
    const auto shown = std::find(m_folders.begin(), m_folders.end(), m_folder);
    if (shown != m_folders.end()) {
        // Keeps the row_selected handler from acting on a selection made here.
        m_listing = true;
        Dir1.select_row(*Dir1.get_row_at_index(int(shown - m_folders.begin())));
        m_listing = false;
    }
    listFiles();
}

// The rows are made anew in the order of m_files, so an earlier selection is lost.
void frmFavorites::listFiles()
{
    clear(File1);
    m_files = FavoriteFiles(m_folder);
    for (const std::string &name : m_files)
        File1.append(*textRow(name, 0));
}

// An empty string means that nothing is selected; the index is checked against m_files before use.
std::string frmFavorites::selectedName() const
{
    const Gtk::ListBoxRow *row = File1.get_selected_row();
    if (!row || row->get_index() < 0 || size_t(row->get_index()) >= m_files.size())
        return {};
    return m_files[size_t(row->get_index())];
}

// The name is relative to the current folder. Nothing happens once WBFavorites is null, as it is
// after the window hides.
void frmFavorites::open(const std::string &name)
{
    if (WBFavorites)
        WBFavorites->OpenShortcut(ShortcutURL(m_folder + "/" + name));
}

void frmFavorites::OpenSelected()
{
    const std::string name = selectedName();
    if (name.empty()) {
        ShowMessage(this, "No favorites selected.", "Open Farvorites");
        return;
    }
    open(name);
}

void frmFavorites::DeleteSelected()
{
    const std::string name = selectedName();
    if (name.empty()) {
        ShowMessage(this, "No favorites selected.", "Delete Favorite");
        return;
    }
    // The path is fixed before the question is asked, so a change of folder meanwhile cannot turn
    // the answer on another file.
    const std::string path = m_folder + "/" + name;
    AskYesNo(this, "Are you sure you want to delete: \n" + name, "Delete Favorites",
             [this, path, alive = m_life.Token()](bool yes) {
        // The answer may come after this window is gone, so the token is tested before any member
        // is used.
        if (!yes || alive.expired())
            return;
        // Checked after the answer, just before the deletion, so it judges the path as it is then.
        if (!InsideFavorites(path)) {
            ShowMessage(this, path + " points outside your Favorites and was not deleted.", "Delete Favorites");
            return;
        }
        if (::unlink(path.c_str()) != 0)
            ShowMessage(this, path + " could not be deleted.\n" + std::strerror(errno), "Delete Favorites");
        // Runs after a failed deletion too, so the list shows what the folder holds now.
        listFiles();
    }, YesDeletes::Yes);
}

namespace {
class AddFavoriteDialog : public Gtk::Window {
public:
    // The address is copied when the dialog opens, so the page moving on does not change what is
    // saved. The constructor also shows the dialog, so creating one is enough.
    AddFavoriteDialog(BrowserWindow &window) : m_address(window.page().LocationURL())
    {
        set_name("addFavorite");
        set_title("Add Favorite");
        set_transient_for(window.window());
        set_modal(true);
        set_hide_on_close(true);
        MakeFixedDialog(*this);
        const std::string title = window.page().LocationName();
        // A page without a title is offered under its address. The name goes through
        // FavoriteFileName here and again in save, since the user may have edited it.
        m_name.set_text(FavoriteFileName(title.empty() ? m_address : title));
        m_name.set_width_chars(48);
        m_name.set_activates_default(true);
        m_name.set_hexpand(true);
        auto *nameLabel = Gtk::make_managed<Gtk::Label>("_Name:", true);
        nameLabel->set_mnemonic_widget(m_name);
        auto *folderLabel = Gtk::make_managed<Gtk::Label>("Create _in:", true);
        folderLabel->set_mnemonic_widget(m_folder);
        for (Gtk::Label *label : {nameLabel, folderLabel})
            label->set_xalign(0);
        m_folder.set_model(m_folderNames);
        NameDropDown(m_folder, "Create in");
        m_folder.set_hexpand(true);
        m_newFolder.set_halign(Gtk::Align::START);
        auto *grid = Gtk::make_managed<Gtk::Grid>();
        grid->set_margin(12);
        grid->set_row_spacing(8);
        grid->set_column_spacing(12);
        grid->attach(*nameLabel, 0, 0);
        grid->attach(m_name, 1, 0);
        grid->attach(*folderLabel, 0, 1);
        grid->attach(m_folder, 1, 1);
        grid->attach(m_newFolder, 1, 2);
        auto *buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        buttons->set_halign(Gtk::Align::END);
        buttons->set_homogeneous(true);
        buttons->append(m_cancel);
        buttons->append(m_ok); // the affirmative on the right, as GTK orders them
        grid->attach(*buttons, 0, 3, 2, 1);
        set_child(*grid);
        set_default_widget(m_ok);
        PlainAccessibleNames({&m_newFolder, &m_ok, &m_cancel});
        CloseOnEscape(*this);
        AddHelpKey(*this, [] { return std::string("favorites.html#add"); });
        // No folder is asked for, so the first one, the top of the Favorites, is selected.
        listFolders({});

        m_ok.signal_clicked().connect([this] { save(); });
        m_cancel.signal_clicked().connect([this] { close(); });
        m_newFolder.signal_clicked().connect([this] {
            AskText(this, "New Folder", "Folder name:", "", [this](std::optional<std::string> answer) {
                // A question without an answer becomes an empty name, so it ends in the same
                // return as a blank one.
                const std::string name = answer ? FavoriteFileName(*answer) : std::string();
                if (name.empty())
                    return;
                const std::string path = chosenFolder() + "/" + name;
                if (MakePath(path, 0700)) {
                    // Listing again with the new path selects it, so the favorite goes there
                    // unless the user picks another.
                    listFolders(path);
                    m_ok.grab_focus(); // Enter now adds the favorite in the new folder
                } else
                    ShowMessage(this, "The folder " + path + " could not be made.\n" + std::strerror(errno), "New Folder");
            });
        });
        DeleteWhenHidden(*this);
        present();
        m_name.grab_focus();
    }

private:
    // With no folders the drop-down reports an invalid position, which is beyond any index, so the
    // result is empty and save refuses to go on.
    std::string chosenFolder() const
    {
        const guint chosen = m_folder.get_selected();
        return chosen < m_paths.size() ? m_paths[chosen] : std::string();
    }

    // Fills m_paths and the visible names in the same order, so the selected position finds the
    // path. A folder to select that is not listed falls back to the first.
    void listFolders(const std::string &select)
    {
        const std::string root = FavoritesFolder();
        m_paths.clear();
        std::vector<Glib::ustring> names;
        if (!root.empty()) {
            m_paths.push_back(withoutSlash(root));
            names.push_back("Favorites");
            for (const std::string &folder : FavoriteFolders(withoutSlash(root))) {
                m_paths.push_back(folder);
                // The whole way down is shown, such as "Favorites/News/Local", because these rows
                // have no indent to tell folders of the same name apart.
                names.push_back("Favorites/" + folder.substr(root.size()));
            }
        }
        // One splice swaps the old names for the new, so the drop-down sees a single change.
        m_folderNames->splice(0, m_folderNames->get_n_items(), names);
        const auto found = std::find(m_paths.begin(), m_paths.end(), select);
        m_folder.set_selected(found == m_paths.end() ? 0 : guint(found - m_paths.begin()));
    }

    // Checks the input, then writes at once or after a question. A missing folder is reported
    // before a missing name.
    void save()
    {
        const std::string name = FavoriteFileName(m_name.get_text());
        const std::string folder = chosenFolder();
        if (name.empty() || folder.empty()) {
            ShowMessage(this, folder.empty() ? "There is no Favorites folder to save in." : "Please give the favorite a name.",
                        "Add Favorite");
            return;
        }
        const std::string path = folder + "/" + name + ".url";
        if (IsFile(path)) {
            // The question does not block: save returns, and the write happens in the callback.
            // After a No the dialog stays open, so another name can be tried.
            AskYesNo(this, "A favorite named " + name + " already exists. Replace it?", "Add Favorite", [this, path](bool yes) {
                if (yes)
                    write(path);
            });
            return;
        }
        write(path);
    }

    // A value from WriteShortcut is the reason for a failure, and none means success. After a
    // failure the dialog stays open with its input; it closes only once the shortcut is written.
    void write(const std::string &path)
    {
        if (const std::optional<std::string> failure = WriteShortcut(path, m_address)) {
            ShowMessage(this, "The favorite could not be saved as " + path + ".\n" + *failure, "Add Favorite");
            return;
        }
        if (frmFavorites *favorites = frmFavorites::Instance())
            favorites->Refresh(); // an open Favorites window shows it at once
        close();
    }

    std::string m_address;
    Gtk::Entry m_name;
    Glib::RefPtr<Gtk::StringList> m_folderNames = Gtk::StringList::create({});
    Gtk::DropDown m_folder;
    // The full path behind each row of the drop-down, in the same order as m_folderNames.
    std::vector<std::string> m_paths;
    Gtk::Button m_newFolder{"New _Folder...", true};
    Gtk::Button m_ok{"_OK", true};
    Gtk::Button m_cancel{"_Cancel", true};
};
} // namespace

void ShowAddFavorite(BrowserWindow &window)
{
    // No pointer is kept: the dialog shows itself, and its end is left to the DeleteWhenHidden
    // call in its constructor.
    new AddFavoriteDialog(window);
}
