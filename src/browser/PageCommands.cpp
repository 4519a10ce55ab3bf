/*
 * Carries out the File menu's work on a page: saving, page setup, printing, preview and
 * properties. Apart from the properties, the commands return before their work is done, so what
 * they need later travels in small heap structs (Saving, Printing, Preview) that the last callback
 * frees. Page setup and print settings are kept for the session and shared: the setup dialog and
 * the print dialog store them, and printing and preview start from them. Windows may close in the
 * meantime, so messages go through guards and views or dialogs are held by reference.
 */
#include "PageCommands.h"

#include "ui/MessageBox.h"
#include "ui/Lifetime.h"
#include "core/text/Text.h"
#include "core/desktop/WholeFile.h"
#include "core/desktop/AppPath.h"
#include "core/settings/modDefenitions.h"
#include "ui/modPrintTextBox.h"

#include <gtkmm/dialog.h>
#include <gtk/gtkunixprint.h>
#include <gtkmm/filechoosernative.h>
#include <algorithm>
#include <fcntl.h>
#include <glibmm/main.h>
#include <memory>
#include <unistd.h>

namespace {

// A file name from the page's title: no folders, nothing the file system refuses.
std::string suggestedName(WebKitWebView *view)
{
    // A missing or empty title gives "page.html".
    const char *title = webkit_web_view_get_title(view);
    std::string name = title && *title ? title : "page";
    // The cast matters: where char is signed, the bytes of non-English letters are negative and
    // would count as below 0x20. "News/Today" becomes "News_Today".
    for (char &c : name)
        if (c == '/' || c == '\0' || (static_cast<unsigned char>(c) < 0x20))
            c = '_';
    // The test counts bytes, so 120 pass whole and 121 are shortened. The ending is added
    // afterwards and is never cut off.
    if (name.size() > 120)
        name = text::Left(name, 100);
    return name + ".html";
}
}

// Saves the main resource, that is the page's own markup without its pictures or styles. There are
// two waits, first for the user's choice of a file and then for the data, and tell hears the
// outcome after the second. Cancelling the file dialog says nothing.
void SavePageAs(Gtk::Window &parent, WebKitWebView *view, std::function<void(const std::string &)> tell)
{
    WebKitWebResource *resource = webkit_web_view_get_main_resource(view);
    if (!resource) {
        tell("Cannot perform this action at the moment.");
        return;
    }
    auto chooser = Gtk::FileChooserNative::create("Save As", parent, Gtk::FileChooser::Action::SAVE, "_Save", "_Cancel");
    auto html = Gtk::FileFilter::create();
    html->set_name("Web Page, HTML only (*.htm;*.html)");
    html->add_pattern("*.htm");
    html->add_pattern("*.html");
    chooser->add_filter(html);
    auto all = Gtk::FileFilter::create();
    all->set_name("All Files (*)");
    all->add_pattern("*");
    chooser->add_filter(all);
    chooser->set_current_name(suggestedName(view));
    // With no folder set, the chooser opens wherever it would by itself.
    const std::string folder = ::State().DefaultSaveDirectory;
    if (!folder.empty())
        chooser->set_current_folder(Gio::File::create_for_path(folder));
    // What is said of the save goes to the window only while it is open.
    tell = GuardOf(parent).Guard(std::move(tell));
    // The resource is held from the moment of the command, so going to another page while the
    // dialog is open does not change which one is saved.
    AskForFile(parent, chooser, [resource = GObjectRef<WebKitWebResource>::share(resource), tell](const Glib::RefPtr<Gio::File> &file) {
        if (!file)
            return;
        // The C callback below cannot capture, so the path and the message function travel in this
        // struct. The callback takes ownership and frees it on both ways out.
        struct Saving {
            std::string path;
            std::function<void(const std::string &)> tell;
        };
        webkit_web_resource_get_data(
            resource.get(), nullptr,
            [](GObject *source, GAsyncResult *result, gpointer data) {
                std::unique_ptr<Saving> s(static_cast<Saving *>(data));
                gsize length = 0;
                GError *error = nullptr;
                guchar *bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result, &length, &error);
                if (!bytes) {
                    s->tell("Could not save " + s->path + ": " + (error ? error->message : "no page"));
                    g_clear_error(&error);
                    return;
                }
                // Built with an explicit length, so zero bytes in the page do not cut it short.
                // The optional holds the reason for a failure and is empty on success.
                const std::optional<std::string> failure =
                    WriteWholeFile(s->path, std::string(reinterpret_cast<const char *>(bytes), length));
                g_free(bytes);
                s->tell(failure ? "Could not save " + s->path + ": " + *failure : "Saved " + s->path);
            },
            new Saving{file->get_path(), tell});
    });
}

// Returns at once; the chosen setup becomes the session's, where PrintPage and ShowPrintPreview
// pick it up.
void ShowPageSetup(Gtk::Window &parent)
{
    gtk_print_run_page_setup_dialog_async(parent.gobj(), SessionPageSetup(), SessionPrintSettings(),
                                          [](GtkPageSetup *chosen, gpointer) { SetSessionPageSetup(chosen); }, nullptr);
}

namespace {
// A print dialog that is open, and what comes once it has gone.
struct Printing {
    // An extra reference is held, so the pointer stays valid even after the window has been
    // destroyed.
    GtkWidget *dialog;
    // Referenced too, until endPrinting.
    WebKitWebView *view;
    std::function<void()> closed;
    // Set by the first call of endPrinting; later signals from the dialog then do nothing more.
    bool ended = false;
    // Set when the dialog was destroyed from outside or by the idle step, so that it is not
    // destroyed a second time.
    bool destroyed = false;
};

// Winds up a print dialog. Both the answer and the destruction of the dialog lead here, in either
// order, and the first to arrive does the work.
void endPrinting(Printing *p)
{
    if (p->ended)
        return;
    // Set before closed runs, because that may bring the dialog down and so come back here.
    p->ended = true;
    g_object_unref(p->view);
    if (p->closed)
        p->closed();
    // The dialog is destroyed from idle, not from inside its own signal handler. Destroying it
    // emits "destroy", whose handler still uses p, so the struct is deleted last.
    Glib::signal_idle().connect_once([p] {
        if (!p->destroyed)
            gtk_window_destroy(GTK_WINDOW(p->dialog));
        g_object_unref(p->dialog);
        delete p;
    });
}

// Prints with what the dialog holds. It must run before endPrinting, which gives up the view. With
// no printer selected nothing is printed, and the caller still ends the dialog.
void printWithChoices(Printing *p)
{
    auto *chooser = GTK_PRINT_UNIX_DIALOG(p->dialog);
    GtkPrinter *printer = gtk_print_unix_dialog_get_selected_printer(chooser);
    if (!printer)
        return;
    g_autoptr(GtkPrintSettings) settings = gtk_print_unix_dialog_get_settings(chooser);
    // The printer goes into the settings because the operation prints straight away, without
    // asking again.
    gtk_print_settings_set_printer(settings, gtk_printer_get_name(printer));
    WebKitPrintOperation *operation = webkit_print_operation_new(p->view);
    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_set_page_setup(operation, gtk_print_unix_dialog_get_page_setup(chooser));
    SetSessionPrintSettings(settings); // the next print starts from this one's choices
    // Printing goes on after this function returns, so the operation keeps its one reference until
    // it reports that it has finished.
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation *op, gpointer) { g_object_unref(op); }), nullptr);
    webkit_print_operation_print(operation);
}
}

// closed is called once, whether the user prints, cancels or the window goes; it may be empty.
void PrintPage(Gtk::Window &parent, WebKitWebView *view, std::function<void()> closed)
{
    // GTK's print dialog, without a loop of its own: the window goes on meanwhile (its keys,
    // its menus, Ctrl+Q), and the page is printed with what was chosen once the user agrees.
    GtkWidget *dialog = gtk_print_unix_dialog_new("Print", parent.gobj());
    auto *chooser = GTK_PRINT_UNIX_DIALOG(dialog);
    gtk_print_unix_dialog_set_embed_page_setup(chooser, TRUE);
    gtk_print_unix_dialog_set_page_setup(chooser, SessionPageSetup());
    // There are no settings until something has stored some; the dialog then keeps its own
    // defaults.
    if (SessionPrintSettings())
        gtk_print_unix_dialog_set_settings(chooser, SessionPrintSettings());
    // Names what the application can handle itself, so the dialog offers choices such as copies,
    // scale and page sets even where the printer does not provide them.
    gtk_print_unix_dialog_set_manual_capabilities(
        chooser, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_GENERATE_PDF | GTK_PRINT_CAPABILITY_GENERATE_PS | GTK_PRINT_CAPABILITY_COPIES
                                      | GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_REVERSE | GTK_PRINT_CAPABILITY_SCALE
                                      | GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_NUMBER_UP));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    auto *printing = new Printing{GTK_WIDGET(g_object_ref(dialog)), WEBKIT_WEB_VIEW(g_object_ref(view)), std::move(closed)};
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog *d, int response, gpointer data) {
                         auto *p = static_cast<Printing *>(data);
                         if (p->ended)
                             return;
                         // Hidden at once, since the destruction waits for idle. Then the order
                         // counts: print while the view is still held, and only then end.
                         gtk_widget_set_visible(GTK_WIDGET(d), FALSE);
                         if (response == GTK_RESPONSE_OK)
                             printWithChoices(p);
                         endPrinting(p);
                     }), printing);
    // The window going takes the dialog with it, answered Cancel.
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget *, gpointer data) {
                         auto *p = static_cast<Printing *>(data);
                         // Noted before endPrinting, so its idle step skips gtk_window_destroy and
                         // just drops the reference.
                         p->destroyed = true;
                         endPrinting(p);
                     }), printing);
    gtk_window_present(GTK_WINDOW(dialog));
}

void ShowPageProperties(Gtk::Window &parent, WebKitWebView *view)
{
    const char *uri = webkit_web_view_get_uri(view);
    const char *title = webkit_web_view_get_title(view);
    std::string type = "unknown";
    std::string size = "unknown";
    if (WebKitWebResource *resource = webkit_web_view_get_main_resource(view))
        if (WebKitURIResponse *response = webkit_web_resource_get_response(resource)) {
            if (const char *mime = webkit_uri_response_get_mime_type(response))
                type = mime;
            // A length of 0 is also what comes back when the server gave none, so it is shown as
            // "unknown".
            const guint64 length = webkit_uri_response_get_content_length(response);
            if (length > 0)
                size = std::to_string(length) + " bytes";
        }
    GTlsCertificate *certificate = nullptr;
    GTlsCertificateFlags errors = GTlsCertificateFlags(0);
    // Encrypted is not enough: there must be a certificate and no error flag against it. The flags
    // are read only after the call has filled them in.
    const bool secure = webkit_web_view_get_tls_info(view, &certificate, &errors) && certificate && errors == 0;
    ShowMessage(&parent,
                std::string("Title: ") + (title && *title ? title : "(none)") + "\nAddress: " + (uri ? uri : "") + "\nType: " + type
                    + "\nSize: " + size + "\nConnection: " + (secure ? "encrypted, certificate verified" : "not encrypted or not verified"),
                "Page Properties");
}

namespace {
// The preview: the printed PDF shown by the engine's own viewer.
class PrintPreview : public Gtk::Window {
public:
    explicit PrintPreview(Gtk::Window &parent, const std::string &pdf)
        : m_pdf(pdf)
    {
        set_title("Print Preview");
        set_transient_for(parent);
        // Three quarters of the parent, but at least 400 by 300: a 1200 by 800 window gives 900 by
        // 600, and a 500 by 360 one gives 400 by 300.
        set_default_size(std::max(400, parent.get_width() * 3 / 4), std::max(300, parent.get_height() * 3 / 4));
        set_hide_on_close(true);
        m_view = WEBKIT_WEB_VIEW(webkit_web_view_new());
        set_child(*Glib::wrap(GTK_WIDGET(m_view)));
        gchar *uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
        webkit_web_view_load_uri(m_view, uri);
        g_free(uri);
        CloseOnEscape(*this);
        DeleteWhenHidden(*this, [this] { ::unlink(m_pdf.c_str()); }); // the preview's file goes with it
        GuardOf(parent).OnEnd(GuardOf(*this).Guard([this] { close(); })); // and the preview with its window
    }

private:
    std::string m_pdf;
    WebKitWebView *m_view = nullptr;
};

// What a preview needs between the start of the printing and its end; the "finished" handler frees
// it.
struct Preview {
    // To be used only after parentLives has been checked, as it does not keep the window alive.
    Gtk::Window *parent;
    std::weak_ptr<char> parentLives; // the preview is shown only over a window still open
    std::string pdf;
    std::function<void(const std::string &)> tell;
    bool failed = false;
};
}

// Prints the page into a temporary PDF and opens that in a PrintPreview once the printing has
// finished. The file passes from here to the preview window, which deletes it.
void ShowPrintPreview(Gtk::Window &parent, WebKitWebView *view, std::function<void(const std::string &)> tell)
{
    const std::string folder = CacheHome() + "/kestrova-vantorell/preview";
    MakePath(folder, 0700);
    std::string pdf = folder + "/preview-XXXXXX.pdf";
    // Creating the file claims a unique name that no one else can read; the printing then writes
    // to it by address, so the descriptor is not needed.
    const int fd = g_mkstemp_full(pdf.data(), O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        tell("Cannot perform this action at the moment.");
        return;
    }
    ::close(fd);
    // Works on a copy: changing the session's own settings would send the next real print to this
    // file as well.
    g_autoptr(GtkPrintSettings) settings = SessionPrintSettings() ? gtk_print_settings_copy(SessionPrintSettings()) : gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    g_autofree gchar *uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    WebKitPrintOperation *operation = webkit_print_operation_new(view);
    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_set_page_setup(operation, SessionPageSetup());
    auto *preview = new Preview{&parent, GuardOf(parent).Token(), pdf, GuardOf(parent).Guard(std::move(tell))};
    // Only marks the failure and reports it. "finished" still follows, so freeing the struct here
    // would leave that handler with a dead pointer.
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation *, GError *error, gpointer data) {
                         auto *p = static_cast<Preview *>(data);
                         p->failed = true;
                         p->tell(std::string("The preview could not be made: ") + (error ? error->message : "unknown error"));
                     }), preview);
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation *op, gpointer data) {
                         std::unique_ptr<Preview> p(static_cast<Preview *>(data));
                         g_object_unref(op);
                         // Without a preview window to take the file over, it has to be deleted
                         // here.
                         if (p->failed || p->parentLives.expired()) {
                             ::unlink(p->pdf.c_str());
                             return;
                         }
                         (new PrintPreview(*p->parent, p->pdf))->present();
                     }), preview);
    webkit_print_operation_print(operation);
}
