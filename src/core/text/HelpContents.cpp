/*
 * Reads the help project file into a contents list and a keyword index, and searches that index
 * for typed text. ReadHelpContents runs GLib's markup parser over the whole file; its two
 * callbacks share one Reader, which tracks the nesting, and entries are added as elements open.
 * Only references that IsHelpPage accepts become entries. MatchingKeywords returns positions in
 * the index, so they hold only for the HelpContents that was searched.
 */
#include "HelpContents.h"

#include "Text.h"
#include "core/desktop/WholeFile.h"

#include <glib.h>

#include <cstring>

namespace {
struct Reader {
    HelpContents *help;
    int depth = 0;      // open <section> elements
    bool inToc = false; // inside <toc>
};

// GMarkup passes names and values as parallel arrays that end with a null name.
const char *attribute(const gchar **names, const gchar **values, const char *wanted)
{
    for (size_t i = 0; names[i]; ++i)
        if (std::strcmp(names[i], wanted) == 0)
            return values[i];
    return nullptr;
}

void startElement(GMarkupParseContext *, const gchar *element, const gchar **names, const gchar **values, gpointer data, GError **)
{
    auto *reader = static_cast<Reader *>(data);
    if (std::strcmp(element, "toc") == 0) {
        reader->inToc = true;
        return;
    }
    const bool section = std::strcmp(element, "section") == 0, keyword = std::strcmp(element, "keyword") == 0;
    if (!section && !keyword)
        return;
    const char *title = attribute(names, values, section ? "title" : "name");
    const char *page = attribute(names, values, "ref");
    if (title && page && IsHelpPage(page)) {
        if (section && reader->inToc)
            reader->help->contents.push_back({title, page, reader->depth});
        else if (keyword)
            reader->help->index.push_back({title, page, 0});
    }
    // Raised after the entry is added, so a top section gets depth 0 and its children 1. A section
    // left out for want of a title or a valid page still counts, which keeps its children at their
    // level and matches the step down in endElement.
    if (section)
        ++reader->depth;
}

void endElement(GMarkupParseContext *, const gchar *element, gpointer data, GError **)
{
    auto *reader = static_cast<Reader *>(data);
    if (std::strcmp(element, "section") == 0 && reader->depth > 0)
        --reader->depth;
    else if (std::strcmp(element, "toc") == 0)
        reader->inToc = false;
}
} // namespace

bool IsHelpPage(const std::string &page)
{
    const size_t hash = page.find('#');
    const std::string file = page.substr(0, hash);
    if (file.empty() || file[0] == '.' || !text::EndsWith(text::AsciiLower(file), ".html"))
        return false;
    // The allowed characters leave out slashes, colons and percent signs, which is what refuses
    // folders, schemes and escapes: "sub/keys.html" fails at the slash.
    for (const char c : page.substr(0, hash))
        if (!g_ascii_isalnum(c) && c != '-' && c != '_' && c != '.')
            return false;
    if (hash != std::string::npos)
        for (const char c : page.substr(hash + 1))
            if (!g_ascii_isalnum(c) && c != '-' && c != '_')
                return false;
    return true;
}

HelpContents ReadHelpContents(const std::string &path)
{
    HelpContents help;
    const std::optional<std::string> bytes = ReadSmallFile(path, 4 << 20);
    if (!bytes) {
        help.error = path + " could not be read.";
        return help;
    }
    Reader reader{&help};
    GMarkupParser parser{};
    parser.start_element = startElement;
    parser.end_element = endElement;
    GMarkupParseContext *context = g_markup_parse_context_new(&parser, G_MARKUP_TREAT_CDATA_AS_TEXT, &reader, nullptr);
    GError *error = nullptr;
    // The end call runs only after a parse without errors and catches a file that stops with
    // elements still open. Either failure empties both lists, so callers do not see half a table
    // of contents.
    if (!g_markup_parse_context_parse(context, bytes->data(), gssize(bytes->size()), &error)
        || !g_markup_parse_context_end_parse(context, &error)) {
        help.error = path + " is damaged: " + (error ? error->message : "unreadable");
        help.contents.clear();
        help.index.clear();
    }
    if (error)
        g_error_free(error);
    g_markup_parse_context_free(context);
    if (help.error.empty() && help.contents.empty())
        help.error = path + " lists no help pages.";
    return help;
}

std::vector<size_t> MatchingKeywords(const HelpContents &help, const std::string &typed)
{
    // Typed text and keywords get the same folding, so "PRINT" finds "Print". Empty text matches
    // every keyword, in index order.
    gchar *folded = g_utf8_casefold(text::Trimmed(typed).c_str(), -1);
    const std::string wanted = folded;
    g_free(folded);
    std::vector<size_t> starting, holding;
    for (size_t i = 0; i < help.index.size(); ++i) {
        gchar *keyword = g_utf8_casefold(help.index[i].title.c_str(), -1);
        const std::string name = keyword;
        g_free(keyword);
        if (text::StartsWith(name, wanted))
            starting.push_back(i);
        else if (name.find(wanted) != std::string::npos)
            holding.push_back(i);
    }
    // For "tab", an index of "New tab" and "Tabs" gives 1, then 0.
    starting.insert(starting.end(), holding.begin(), holding.end());
    return starting;
}
