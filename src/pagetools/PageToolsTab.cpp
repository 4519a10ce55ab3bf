/*
 * Lists parts of the current page and previews the entry chosen. A button calls PageToolsCommand,
 * which empties the list and has runListing send ListingScript to the page; the answer comes back
 * to showListing, which stores any markup in lstValues and lets fillList replace the rows and emit
 * ListingFinished. A listing of all elements may take a second round with marking on. Choosing a
 * row leads to PreviewSelected. Row numbers tie m_entries to lstValues for commands 3 and 4, and
 * m_listing lets runListing drop answers that a newer listing has overtaken.
 */
#include "PageToolsTab.h"
#include "core/text/TypedAddress.h"

#include "core/desktop/AppPath.h"
#include "ui/SoundCues.h"
#include "core/text/Text.h"
#include "core/settings/modDefenitions.h"

#include <glibmm/main.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/signallistitemfactory.h>
#include <gtkmm/stringobject.h>

#include <random>

namespace {
// Indexed by command - 1, so command 3 plays /HTMLTags.wav.
const char *const ListingSounds[] = {"/viewLinks.wav", "/viewImages.wav", "/HTMLTags.wav", "/METATags.wav"};
// Indexed by button, where button index + 1 is the command. The tip is tooltip and accessible name
// at once, because the buttons show only a picture.
const struct {
    const char *tip;
    const char *picture;
} Buttons[] = {
    {"View all the URL's in the current web page", "Links.svg"},
    {"View all images on the current page", "Images.svg"},
    {"View the content of all HTML tags in the current web page", "Tags.svg"},
    {"View the content of all the META tags in the current web page", "Meta.svg"},
};

// One walk over the document in document order. Links and images give their resolved
// addresses; META elements their markup; all elements the document's own serialisation,
// or, where that cannot be read back without doubt, their tag names and one marked
// serialisation of a copy (see MarkupSnapshot). Names come joined by line breaks (no
// address or tag name holds one).
const char *const ListingScript = R"JS(
  // Only HTML documents are listed (an SVG or XML document gives nothing).
  if (!(document.documentElement instanceof HTMLElement)) return null;
  var out = [], i, e, some;
  function text(v) { return typeof v === 'string' ? v : ''; }
  // Links, images and META tags: only the elements of that name are walked, in document
  // order (every element whose tagName is the one asked for is among them).
  if (command === 1 || command === 2) {
    var tag = command === 1 ? 'A' : 'IMG';
    some = document.getElementsByTagName(tag);
    for (i = 0; i < some.length; i++) {
      e = some[i];
      if (e.tagName === tag) out.push(text(command === 1 ? e.href : e.src).replace(/[\r\n]/g, ''));
    }
    return { names: out.join('\n'), count: out.length };
  }
  if (command === 4) {
    var markup = [];
    some = document.getElementsByTagName('META');
    for (i = 0; i < some.length; i++) {
      e = some[i];
      if (e.tagName === 'META') { out.push('META'); markup.push(text(e.outerHTML)); }
    }
    return { names: out.join('\n'), count: out.length, values: markup };
  }
  var all = document.getElementsByTagName('*');
  var n = all.length;
  if (!marking) {
    // The serialiser writes comments and raw text as they are: a comment holding "-->" or
    // raw text holding its own end tag would read back wrongly, so such pages are marked.
    var root = document.documentElement, plain = true;
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_COMMENT);
    while (plain && walker.nextNode()) plain = walker.currentNode.data.indexOf('-->') < 0;
    var raw = plain ? root.querySelectorAll('script,style,xmp,iframe,noembed,noframes,plaintext,noscript') : [];
    for (i = 0; plain && i < raw.length; i++)
      plain = raw[i].textContent.toLowerCase().indexOf('</' + raw[i].localName.toLowerCase()) < 0;
    if (plain) return { count: n, markup: root.outerHTML };
  }
  // The copy lives in a document of its own, so marking it leaves the page alone.
  var scratch = document.implementation.createHTMLDocument('');
  var root = scratch.importNode(document.documentElement, true);
  var copies = [root].concat(Array.prototype.slice.call(root.getElementsByTagName('*')));
  if (copies.length !== n) return { names: '', count: 0, marked: '' };
  // Names first: reading the live collection after the copy changes would be slow.
  for (i = 0; i < n; i++) out.push(String(all[i].tagName).toUpperCase());
  for (i = 0; i < n; i++) {
    var c = copies[i], into = c.tagName === 'TEMPLATE' && c.content ? c.content : c;
    // The copy's document runs no scripts, so it would escape a noscript's text that the
    // page keeps as it is: the page's own text goes along in a marker, encoded.
    if (c.tagName === 'NOSCRIPT' && into.firstChild) {
      try {
        var encoded = encodeURIComponent(all[i].innerHTML); // throws on a broken surrogate: keep the copy then
        while (into.firstChild) into.removeChild(into.firstChild);
        into.appendChild(scratch.createComment(nonce + 'r' + encoded));
      } catch (error) {}
    }
    if (!into.firstChild) continue; // nothing inside: its markup is empty, no markers needed
    into.insertBefore(scratch.createComment(nonce + i + 's'), into.firstChild);
    into.appendChild(scratch.createComment(nonce + i + 'e'));
  }
  return { names: out.join('\n'), count: n, marked: root.outerHTML };
)JS";

// Reads a string property of the script's answer; a missing one or one of another type gives an
// empty string, so showListing needs no checks of its own. The text is copied into result before
// g_autofree releases the buffer.
std::string stringProperty(JSCValue *object, const char *name)
{
    g_autoptr(JSCValue) value = jsc_value_object_get_property(object, name);
    std::string result;
    if (value && jsc_value_is_string(value)) {
        g_autofree gchar *utf8 = jsc_value_to_string(value);
        result = utf8 ? utf8 : "";
    }
    return result;
}

// Gives -1 for a missing or non-numeric property; showListing treats that like a count of 0.
long numberProperty(JSCValue *object, const char *name)
{
    g_autoptr(JSCValue) value = jsc_value_object_get_property(object, name);
    return value && jsc_value_is_number(value) ? long(jsc_value_to_double(value)) : -1;
}

bool hasProperty(JSCValue *object, const char *name)
{
    return jsc_value_object_has_property(object, name);
}
} // namespace

PageToolsTab::PageToolsTab(HtmlView &pageView, std::function<void(const std::string &)> status)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8)
    , WB2(&pageView)
    , m_pageView(pageView)
    , m_status(std::move(status))
{
    set_name("tabPageTools");
    set_margin(6);
    auto *heading = Gtk::make_managed<Gtk::Label>("Tools");
    heading->set_name("lblPageTools");
    VmnuPageInfo.set_name("VmnuPageInfo");
    VmnuPageInfo.append(*heading);
    // From the top the buttons stand in the order 0, 1, 3, 2.
    for (int index : {0, 1, 3, 2}) {
        Gtk::Button &button = VmnuPageToolsMenuItem[size_t(index)];
        button.set_name("VmnuPageToolsMenuItem" + std::to_string(index));
        button.set_tooltip_text(Buttons[index].tip);
        gtk_accessible_update_property(GTK_ACCESSIBLE(button.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, Buttons[index].tip, -1);
        auto *picture = Gtk::make_managed<Gtk::Image>(DataPath() + "/Images/Tools/" + Buttons[index].picture);
        picture->set_pixel_size(32);
        button.set_child(*picture);
        // The index is captured by value, as the loop variable is gone when a click comes; button
        // 3 (META) sends command 4.
        button.signal_clicked().connect([this, index] { PageToolsCommand(index + 1); });
        VmnuPageInfo.append(button);
    }
    append(VmnuPageInfo);

    // The list: rows are made for what shows only, so a listing of 180,000 elements fills
    // at once.
    auto factory = Gtk::SignalListItemFactory::create();
    // Setup runs when a row widget is made and bind whenever a row is given an entry, so one label
    // serves many entries as the list scrolls and bind must set its text and accessible name each
    // time.
    factory->signal_setup().connect([](const Glib::RefPtr<Gtk::ListItem> &item) {
        auto *label = Gtk::make_managed<Gtk::Label>();
        label->set_xalign(0);
        label->set_single_line_mode(true);
        label->set_ellipsize(Pango::EllipsizeMode::END);
        item->set_child(*label);
    });
    factory->signal_bind().connect([](const Glib::RefPtr<Gtk::ListItem> &item) {
        auto *label = dynamic_cast<Gtk::Label *>(item->get_child());
        auto entry = std::dynamic_pointer_cast<Gtk::StringObject>(item->get_item());
        if (!label || !entry)
            return;
        label->set_text(entry->get_string());
        // The row reads as its entry to a screen reader too.
        if (Gtk::Widget *row = label->get_parent())
            gtk_accessible_update_property(GTK_ACCESSIBLE(row->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, entry->get_string().c_str(), -1);
    });
    m_selection = Gtk::SingleSelection::create(m_entries);
    // With autoselect on, the first entry of a new listing would be selected by itself and
    // previewed, and clearing the selection in PageToolsCommand would have no effect.
    m_selection->set_autoselect(false);
    m_selection->set_can_unselect(true);
    lstLinks.set_model(m_selection);
    lstLinks.set_factory(factory);
    lstLinks.set_name("lstLinks");
    gtk_accessible_update_property(GTK_ACCESSIBLE(lstLinks.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Page tools list", -1);
    // Clicks and the arrow keys alike: the preview follows the entry chosen.
    m_selection->signal_selection_changed().connect([this](guint, guint) { PreviewSelected(); });
    m_scroll.set_child(lstLinks);
    m_scroll.set_vexpand(true);

    Gtk::Widget &preview = WB2.widget();
    preview.set_vexpand(true);
    preview.set_size_request(-1, 120);
    m_scroll.set_size_request(-1, 120);
    gtk_accessible_update_property(GTK_ACCESSIBLE(preview.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Preview", -1);
    // A divider drawn as wide as it takes clicks: the thin one reaches over the list's first
    // entry and takes the clicks meant for it.
    m_panes.set_wide_handle(true);
    m_panes.set_start_child(preview);
    m_panes.set_end_child(m_scroll);
    m_panes.set_resize_start_child(true);
    m_panes.set_resize_end_child(true);
    m_panes.set_hexpand(true);
    append(m_panes);
    // Half and half once the tab has its size.
    signal_map().connect([this] {
        // At the map signal the panes may have no height yet, so the position is set from an idle
        // call. A divider already moved away from 0 keeps its place when the tab is shown again;
        // with a height of 600 a fresh one goes to 300.
        Glib::signal_idle().connect_once([this] {
            if (m_panes.get_height() > 0 && m_panes.get_position() == 0)
                m_panes.set_position(m_panes.get_height() / 2);
        });
    });
    // The preview refuses a page's requests for new windows (it has no window of its own).
    WB2.BeforeNavigate2.connect([this](const std::string &uri, bool, bool &cancel) {
        // about:blank is let through because PageToolsCommand itself goes there before it starts a
        // listing.
        if (uri == "about:blank" || IsAllowedPageAddress(uri))
            return;
        cancel = true;
        m_status("Not opened in the preview: " + uri + " (only http and https addresses open there)");
    });
    WB2.DownloadComplete.connect([this] { PreviewShown.emit(); });
}

std::string PageToolsTab::Entry(size_t index) const
{
    return index < m_entries->get_n_items() ? std::string(m_entries->get_string(guint(index))) : std::string();
}

// An index past the end is ignored and leaves the selection as it is. A new selection runs
// PreviewSelected through the selection signal, just as a click does.
void PageToolsTab::Select(size_t index)
{
    if (index < m_entries->get_n_items())
        m_selection->set_selected(guint(index));
}

// Starts a listing whose entries may come only after the return; ListingFinished tells when they
// are there. CurrentPageTool is set first because PreviewSelected reads it to decide between
// opening an address and showing markup. Numbers outside 1 to 4 are ignored, which also keeps the
// ListingSounds index within 0 to 3.
void PageToolsTab::PageToolsCommand(int command)
{
    if (command < 1 || command > 4)
        return;
    ::State().CurrentPageTool = int16_t(command);
    WB2.Navigate2("about:blank");
    PlayCue(CueCategory::PageTools, ListingSounds[command - 1]);
    // The selection goes before the rows, and the PreviewSelected this may cause returns at once
    // for want of a row.
    m_selection->set_selected(GTK_INVALID_LIST_POSITION);
    m_entries->splice(0, m_entries->get_n_items(), std::vector<Glib::ustring>{});
    // Links and images have no values: PreviewSelected does not read lstValues for commands 1 and
    // 2, so old ones may stay.
    if (command > 2)
        lstValues.clear();
    runListing(command, false);
}

// PageToolsCommand starts with marking off; showListing calls again with it on when the plain
// serialisation could not be read back.
void PageToolsTab::runListing(int command, bool marking)
{
    // A fresh marker for every run, so no text of the page can pass for one.
    static std::mt19937_64 random{std::random_device{}()};
    // The text takes 2 + 16 + 1 characters and its terminating null, 20 of the 32 bytes.
    char nonce[32];
    std::snprintf(nonce, sizeof nonce, "kv%016llx_", static_cast<unsigned long long>(random()));
    // Each run takes a new number and the callback compares it with the latest: if Links ran as 1
    // and Images as 2, the answer to 1 is dropped even when it comes last.
    const int listing = ++m_listing;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "command", "i", command);
    g_variant_dict_insert(&arguments, "nonce", "s", nonce);
    g_variant_dict_insert(&arguments, "marking", "i", marking ? 1 : 0); // the engine takes no booleans here
    // The callback may run after this function has returned, when the nonce array is gone, so it
    // captures a string copy.
    const std::string marker = nonce;
    m_pageView.RunInOwnWorld(ListingScript, g_variant_dict_end(&arguments), [this, listing, command, marker](JSCValue *result) {
        if (listing == m_listing)
            showListing(command, result, marker);
    });
}

// Turns the script's answer into entries and values. The values are stored before fillList runs,
// because fillList emits ListingFinished and a listener may choose a row straight away.
void PageToolsTab::showListing(int command, JSCValue *result, const std::string &nonce)
{
    if (!result || !jsc_value_is_object(result)) { // no document that can be listed
        fillList(command, {});
        return;
    }
    std::vector<std::string> entries;
    if (command == 3 && hasProperty(result, "markup")) {
        const long count = numberProperty(result, "count");
        std::optional<MarkupSnapshot> snapshot =
            MarkupSnapshot::FromSerialization(stringProperty(result, "markup"), size_t(std::max(0L, count)), entries);
        if (!snapshot) {
            // ListingFinished waits for the second answer. That one carries marked instead of
            // markup, so it cannot come back to this branch and repeat.
            runListing(command, true); // the page's own text did not read back: mark a copy
            return;
        }
        lstValues.setSnapshot(std::move(*snapshot));
        fillList(command, std::move(entries));
        return;
    }
    const std::string names = stringProperty(result, "names");
    // The names alone cannot tell no links from one link with an empty address, since both join to
    // an empty string; the count does.
    if (numberProperty(result, "count") > 0)
        entries = text::Split(names, '\n');
    if (command == 3) {
        lstValues.setSnapshot(MarkupSnapshot::FromMarked(stringProperty(result, "marked"), nonce, entries.size()));
    } else if (command == 4) {
        std::vector<std::string> values;
        g_autoptr(JSCValue) list = jsc_value_object_get_property(result, "values");
        // The loop follows the entries, not the array, so value i belongs to name i; a value that
        // is no string becomes empty rather than being skipped, which would shift the ones after
        // it.
        for (size_t i = 0; list && jsc_value_is_array(list) && i < entries.size(); ++i) {
            g_autoptr(JSCValue) value = jsc_value_object_get_property_at_index(list, guint(i));
            g_autofree gchar *utf8 = value && jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
            values.emplace_back(utf8 ? utf8 : "");
        }
        values.resize(entries.size()); // the two lists always stay in step
        lstValues.setTexts(std::move(values));
    }
    fillList(command, std::move(entries));
}

void PageToolsTab::fillList(int command, std::vector<std::string> entries)
{
    std::vector<const char *> strings;
    // gtk_string_list_splice takes a null-terminated array: 3 entries need 4 pointers. The
    // pointers lead into entries, which outlives the call, and the list makes its own copies.
    strings.reserve(entries.size() + 1);
    for (const std::string &entry : entries)
        strings.push_back(entry.c_str());
    strings.push_back(nullptr);
    // One change for the whole list: the view hears of it once.
    gtk_string_list_splice(m_entries->gobj(), 0, m_entries->get_n_items(), strings.data());
    ListingFinished.emit(command);
}

// Runs when the selection changes, including its clearing, hence the test for a row that is not
// there. For elements and META tags the row is the index into lstValues; for links and images the
// entry itself is the address.
void PageToolsTab::PreviewSelected()
{
    const guint row = m_selection->get_selected();
    if (row == GTK_INVALID_LIST_POSITION || row >= m_entries->get_n_items())
        return;
    if (::State().CurrentPageTool > 2) {
        WB2.SetBodyInnerText(lstValues.value(row), [this](bool shown) {
            if (shown)
                PreviewShown.emit();
        }); // no document yet: nothing happens
        return;
    }
    const std::string address = Entry(row);
    if (!IsAllowedPageAddress(address)) { // the page chose it: http and https only
        m_status("Not opened in the preview: " + address + " (only http and https addresses open there)");
        return;
    }
    WB2.NavigateFromPage(address);
}
