// The settings dialog's Download Manager tab: how downloads are queued, and the file types
// that are.
#include "frmOptions.h"
#include "OptionsParts.h"

#include "core/downloads/FileTypeTable.h"
#include "core/settings/Twips.h"
#include "core/text/Text.h"
#include "ui/AccessibleNames.h"
#include "ui/MessageBox.h"

#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/scrolledwindow.h>

using namespace OptionsParts;

// Wires the widgets the dialog holds as members into boxes made here. The list, its Delete key and
// the two buttons all end in AddFileType or DeleteFileType, which change m_types and the rows
// together.
Gtk::Widget &frmOptions::buildDownloadTab()
{
    Gtk::Box &page = column();
    // Sharing one group turns the three check buttons into radio buttons: choosing one clears the
    // others.
    optQueue.set_group(optNeverQueue);
    optPrompt.set_group(optNeverQueue);
    ReadAsOptions({&optNeverQueue, &optQueue, &optPrompt});
    optNeverQueue.set_tooltip_text("This option will cause downloads to be executed right away");
    optQueue.set_tooltip_text("Downloads will be queued in the download manager without prompting the user");
    optPrompt.set_tooltip_text("The user will get the option of downloading now or queueing the file");
    for (Gtk::CheckButton *option : {&optNeverQueue, &optQueue, &optPrompt}) {
        page.append(*option);
        // Moving from one option to another toggles two buttons, so updateQueueEnabling runs for
        // the one cleared as well as the one set.
        option->signal_toggled().connect([this] { updateQueueEnabling(); });
    }
    name(lstFileTypes, "Queue the following file types");
    lstFileTypes.set_selection_mode(Gtk::SelectionMode::SINGLE);
    auto *scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_child(lstFileTypes);
    scroller->set_min_content_height(TwipsToPixels(1800));
    scroller->set_vexpand(true);
    scroller->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    auto &list = framed("Queue the following file types", *scroller);
    // Comes after framed(), so this margin holds whatever the frame helper gave the scroller.
    scroller->set_margin(0);
    page.append(list);
    name(txtFileType, "File type to add");
    txtFileType.set_hexpand(true);
    auto *add = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    add->append(txtFileType);
    add->append(cmdDMAddFileType);
    page.append(*add);
    auto *remove = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto &hint = plainLabel("To delete a file type, select a file type and press delete.");
    hint.set_hexpand(true);
    hint.set_max_width_chars(40);
    remove->append(hint);
    remove->append(cmdDeleteFileType);
    cmdDeleteFileType.set_valign(Gtk::Align::CENTER);
    page.append(*remove);
    txtFileType.signal_activate().connect([this] { AddFileType(); });
    // "select a file type and press delete", as the hint says.
    auto keys = Gtk::EventControllerKey::create();
    // Returning false passes other keys on, so the arrows still move through the list; true ends
    // the handling of a Delete key here.
    keys->signal_key_pressed().connect([this](guint key, guint, Gdk::ModifierType) {
        if (key != GDK_KEY_Delete && key != GDK_KEY_KP_Delete)
            return false;
        DeleteFileType();
        return true;
    }, false);
    lstFileTypes.add_controller(keys);
    cmdDMAddFileType.signal_clicked().connect([this] { AddFileType(); });
    cmdDeleteFileType.signal_clicked().connect([this] { DeleteFileType(); });
    return page;
}

// Rebuilds the rows from m_types in the same order, so that row i shows m_types[i]; DeleteFileType
// relies on that match.
void frmOptions::listFileTypes()
{
    // Removing row 0 moves the next row up to 0, so the loop ends when the list is empty.
    while (Gtk::Widget *row = lstFileTypes.get_row_at_index(0))
        lstFileTypes.remove(*row);
    for (const std::string &type : m_types)
        lstFileTypes.append(textRow(type));
    lstFileTypes.unselect_all(); // Delete File Type takes only a type the user chose
}

// A refused entry stays in the box for the user to correct, and m_types is untouched.
void frmOptions::AddFileType()
{
    const std::string title = "Add File Type";
    if (m_types.size() >= size_t(MaxFileTypeCount)) {
        ShowMessage(this, "There are too many File Types defined, you must remove one before adding another.", title);
        return;
    }
    const std::string type = txtFileType.get_text();
    if (type.empty()) {
        ShowMessage(this, "You have not typed in a File Type to add.", title);
        return;
    }
    // The limit counts characters, not bytes: "é" takes two bytes in UTF-8 but counts as one.
    if (text::CodePointCount(type) > size_t(FileTypeWidth)) {
        ShowMessage(this, "The length of the file type cannot be greater that " + std::to_string(FileTypeWidth) + ".", title);
        return;
    }
    // Both go at the end, which keeps row and vector indexes equal without a rebuild.
    m_types.push_back(type);
    lstFileTypes.append(textRow(type));
    txtFileType.set_text("");
    txtFileType.grab_focus();
}

void frmOptions::DeleteFileType()
{
    const Gtk::ListBoxRow *row = lstFileTypes.get_selected_row();
    if (!row || row->get_index() < 0 || size_t(row->get_index()) >= m_types.size()) {
        ShowMessage(this, "No File Type selected.", "Delete a File Type");
        return;
    }
    // The index is read before listFileTypes removes the row. With three types and row 1 selected,
    // the second goes and the third becomes row 1.
    m_types.erase(m_types.begin() + row->get_index());
    listFileTypes();
}
