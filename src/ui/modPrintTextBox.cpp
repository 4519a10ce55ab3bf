#include "modPrintTextBox.h"

#include <chrono>
#include <memory>
#include <utility>

namespace {
GtkPageSetup *pageSetup = nullptr;
GtkPrintSettings *printSettings = nullptr;

struct Paragraph {
    std::string text;
    struct Colour {
        unsigned start, end;
        uint32_t rgb;
    };
    std::vector<Colour> colours;
};

struct PrintJob {
    std::vector<Paragraph> paragraphs;
    struct Place {
        size_t paragraph;
        int line;
    };
    std::vector<Place> pageStarts{{0, 0}};
    size_t paginated = 0;   // paragraphs laid out so far
    double filled = 0;      // height used on the last page
    PangoFontDescription *font = pango_font_description_from_string("Monospace 10");
    struct Outcome {
        bool reported = false;
        bool released = false;
        std::function<void(const std::string &)> done;
        void report(const std::string &failure)
        {
            if (!std::exchange(reported, true))
                done(failure);
        }
    };
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    ~PrintJob() { pango_font_description_free(font); }
};

std::vector<Paragraph> paragraphsOf(const std::vector<TextRun> &runs)
{
    std::vector<Paragraph> paragraphs(1);
    for (const TextRun &run : runs) {
        size_t from = 0;
        while (from <= run.text.size()) {
            const size_t lineEnd = run.text.find('\n', from);
            const size_t end = lineEnd == std::string::npos ? run.text.size() : lineEnd;
            Paragraph &p = paragraphs.back();
            if (end > from && run.coloured)
                p.colours.push_back({unsigned(p.text.size()), unsigned(p.text.size() + end - from), run.colour});
            p.text.append(run.text, from, end - from);
            if (lineEnd == std::string::npos)
                break;
            paragraphs.emplace_back();
            from = lineEnd + 1;
        }
    }
    return paragraphs;
}

PangoLayout *layoutOf(GtkPrintContext *context, const PrintJob &job, const Paragraph &p)
{
    PangoLayout *layout = gtk_print_context_create_pango_layout(context);
    pango_layout_set_font_description(layout, job.font);
    pango_layout_set_width(layout, int(gtk_print_context_get_width(context) * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, p.text.data(), int(p.text.size()));
    if (!p.colours.empty()) {
        PangoAttrList *attributes = pango_attr_list_new();
        for (const Paragraph::Colour &c : p.colours) {
            PangoAttribute *a = pango_attr_foreground_new(guint16((c.rgb >> 16 & 0xFF) * 257), guint16((c.rgb >> 8 & 0xFF) * 257),
                                                          guint16((c.rgb & 0xFF) * 257));
            a->start_index = c.start;
            a->end_index = c.end;
            pango_attr_list_insert(attributes, a);
        }
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    return layout;
}

double lineHeight(PangoLayoutLine *line)
{
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    return double(logical.height) / PANGO_SCALE;
}

// Lays out paragraphs for about 10 ms and notes where each page starts; true when done.
gboolean paginate(GtkPrintOperation *operation, GtkPrintContext *context, gpointer data)
{
    auto *job = static_cast<PrintJob *>(data);
    const double pageHeight = gtk_print_context_get_height(context);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
    while (job->paginated < job->paragraphs.size()) {
        g_autoptr(PangoLayout) layout = layoutOf(context, *job, job->paragraphs[job->paginated]);
        const int lines = pango_layout_get_line_count(layout);
        for (int i = 0; i < lines; ++i) {
            const double height = lineHeight(pango_layout_get_line_readonly(layout, i));
            if (job->filled + height > pageHeight && job->filled > 0) {
                job->pageStarts.push_back({job->paginated, i});
                job->filled = 0;
            }
            job->filled += height;
        }
        ++job->paginated;
        if (std::chrono::steady_clock::now() > until)
            break;
    }
    gtk_print_operation_set_n_pages(operation, int(job->pageStarts.size()));
    return job->paginated >= job->paragraphs.size();
}

void drawPage(GtkPrintOperation *, GtkPrintContext *context, int page, gpointer data)
{
    auto *job = static_cast<PrintJob *>(data);
    if (page < 0 || size_t(page) >= job->pageStarts.size())
        return;
    cairo_t *cr = gtk_print_context_get_cairo_context(context);
    const double pageHeight = gtk_print_context_get_height(context);
    const PrintJob::Place end = size_t(page) + 1 < job->pageStarts.size() ? job->pageStarts[size_t(page) + 1]
                                                                        : PrintJob::Place{job->paragraphs.size(), 0};
    double y = 0;
    for (PrintJob::Place at = job->pageStarts[size_t(page)]; at.paragraph < job->paragraphs.size();) {
        if (at.paragraph > end.paragraph || (at.paragraph == end.paragraph && at.line >= end.line))
            break;
        g_autoptr(PangoLayout) layout = layoutOf(context, *job, job->paragraphs[at.paragraph]);
        const int lines = pango_layout_get_line_count(layout);
        for (; at.line < lines; ++at.line) {
            if (at.paragraph == end.paragraph && at.line >= end.line)
                break;
            PangoLayoutLine *line = pango_layout_get_line_readonly(layout, at.line);
            PangoRectangle logical;
            pango_layout_line_get_extents(line, nullptr, &logical);
            if (y > 0 && y + double(logical.height) / PANGO_SCALE > pageHeight + 0.5)
                break;
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_move_to(cr, 0, y - double(logical.y) / PANGO_SCALE);
            pango_cairo_show_layout_line(cr, line);
            y += double(logical.height) / PANGO_SCALE;
        }
        if (at.line < lines && !(at.paragraph == end.paragraph && at.line >= end.line))
            break; // the page is full
        ++at.paragraph;
        at.line = 0;
    }
}
}

GtkPageSetup *SessionPageSetup()
{
    if (!pageSetup) {
        pageSetup = gtk_page_setup_new();
        gtk_page_setup_set_top_margin(pageSetup, DefaultMarginMm, GTK_UNIT_MM);
        gtk_page_setup_set_bottom_margin(pageSetup, DefaultMarginMm, GTK_UNIT_MM);
        gtk_page_setup_set_left_margin(pageSetup, DefaultMarginMm, GTK_UNIT_MM);
        gtk_page_setup_set_right_margin(pageSetup, DefaultMarginMm, GTK_UNIT_MM);
    }
    return pageSetup;
}

void SetSessionPageSetup(GtkPageSetup *setup)
{
    if (setup)
        g_set_object(&pageSetup, setup);
}

GtkPrintSettings *SessionPrintSettings()
{
    return printSettings;
}

void SetSessionPrintSettings(GtkPrintSettings *settings)
{
    if (settings)
        g_set_object(&printSettings, settings);
}

void PrintRichText(Gtk::Window *owner, std::vector<TextRun> runs, std::function<void(const std::string &)> done,
                   GtkPrintSettings *settings)
{
    auto *job = new PrintJob;
    job->paragraphs = paragraphsOf(runs);
    std::shared_ptr<PrintJob::Outcome> outcome = job->outcome;
    outcome->done = std::move(done);
    GtkPrintOperation *operation = gtk_print_operation_new();
    // The job lives as long as the operation.
    g_object_set_data_full(G_OBJECT(operation), "kv-print-job", job, [](gpointer data) { delete static_cast<PrintJob *>(data); });
    gtk_print_operation_set_default_page_setup(operation, SessionPageSetup());
    if (settings || SessionPrintSettings())
        gtk_print_operation_set_print_settings(operation, settings ? settings : SessionPrintSettings());
    gtk_print_operation_set_allow_async(operation, TRUE);
    gtk_print_operation_set_job_name(operation, "Page Source");
    g_signal_connect(operation, "paginate", G_CALLBACK(paginate), job);
    g_signal_connect(operation, "draw-page", G_CALLBACK(drawPage), job);
    g_signal_connect(operation, "done", G_CALLBACK(+[](GtkPrintOperation *op, GtkPrintOperationResult result, gpointer data) {
                         std::shared_ptr<PrintJob::Outcome> outcome = static_cast<PrintJob *>(data)->outcome;
                         std::string failure;
                         if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
                             GError *error = nullptr;
                             gtk_print_operation_get_error(op, &error);
                             failure = error ? error->message : "the printer refused the job";
                             g_clear_error(&error);
                         } else if (result == GTK_PRINT_OPERATION_RESULT_APPLY) {
                             SetSessionPrintSettings(gtk_print_operation_get_print_settings(op));
                         }
                         outcome->report(failure);
                         if (!std::exchange(outcome->released, true))
                             g_object_unref(op);
                     }), job);
    GError *error = nullptr;
    const GtkPrintOperationResult result = gtk_print_operation_run(
        operation, settings ? GTK_PRINT_OPERATION_ACTION_PRINT : GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG,
        owner ? owner->gobj() : nullptr, &error);
    if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
        outcome->report(error ? error->message : "the print job could not start");
        g_clear_error(&error);
        if (!std::exchange(outcome->released, true))
            g_object_unref(operation);
    }
}
