// The Page Tools tab with the real engine: listings in document order, markup values that
// are the engine's own element by element, previews of web addresses only, and pages too
// large or of another kind.
#include "support/BrowserState.h"
#include "support/GtkTest.h"
#include "support/TinyHttpServer.h"

#include "core/desktop/AppPath.h"
#include "core/text/Text.h"
#include "core/settings/SettingsStore.h"
#include "pagetools/PageToolsTab.h"
#include "browser/frmTabs.h"
#include "core/settings/modDefenitions.h"
#include "core/settings/modSaveSettings.h"

#include <algorithm>

namespace {
// Drives a real browser window against a local HTTP server and checks what the Page Tools tab
// lists and previews. A test loads a page into the main view, runs a numbered listing command,
// then compares the entries, and for markup listings the values stored beside them at the same
// index, with what the engine reports through script. Choosing an entry fills a second view, the
// preview. Listing, loading and preview all finish asynchronously, so a check comes after a wait
// on a signal, address or title. The window and its tab are rebuilt for each test.
class PageTools : public GtkTest {
protected:
    void SetUp() override
    {
        FreshBrowserState();
        server.set("/page", {200, "text/html; charset=utf-8",
                             "<!DOCTYPE html><html><head><title>P</title><meta name=\"a\" content=\"1\"><meta name=\"b\" content=\"&lt;2&gt;\">"
                             "</head><body><a href=\"/one\">1</a><a href=\"/two\">2</a><a href=\"/one\">1 again</a>"
                             "<a name=\"anchor\">no address</a><img src=\"/pic.png\"><template><b>inside</b></template>"
                             "<p>x &amp; y \xc3\xa9\xe6\x97\xa5</p></body></html>"});
        server.set("/one", {200, "text/html", "<html><head><title>One</title></head><body>one</body></html>"});
        window = new frmTabs;
        window->present();
        // The widgets get a size only once the window is on screen, so the wait covers both being
        // mapped and the web view having a width.
        ASSERT_TRUE(waitFor([this] { return window->get_mapped() && window->WB.widget().get_width() > 0; }));
        // Borrowed from the window, so it is not deleted here and is dangling once TearDown has
        // deleted the window.
        tools = window->pageToolsTab;
        ASSERT_TRUE(tools);
        window->TB.set_current_page(3);
    }
    void TearDown() override
    {
        // The server is a member of the fixture and therefore outlives the window, which may still
        // have requests open while it goes away.
        delete window;
        settle();
    }
    void load(const std::string &path)
    {
        const std::string uri = server.url(path);
        window->WB.Navigate2(uri);
        // Both halves are needed: the address can change before the content has arrived, and the
        // view may not be busy yet just after the call.
        ASSERT_TRUE(waitFor([&] { return window->WB.LocationURL() == uri && !window->WB.Busy(); })) << path;
    }
    // Runs one listing command to its end and copies the entries out. Command 1 gives links, 2
    // images, 3 every element and 4 the meta elements, as the tests below use them.
    std::vector<std::string> list(int command)
    {
        bool done = false;
        // Connected before the command is sent, so a listing that finishes within the call is
        // still noticed.
        auto connection = tools->ListingFinished.connect([&](int) { done = true; });
        tools->PageToolsCommand(command);
        EXPECT_TRUE(waitFor([&] { return done; }));
        // The handler refers to a local variable, so it must not stay connected after this
        // function returns.
        connection.disconnect();
        std::vector<std::string> entries;
        for (size_t i = 0; i < tools->EntryCount(); ++i)
            entries.push_back(tools->Entry(i));
        return entries;
    }
    // What a script gives back, as text.
    std::string script(HtmlView &view, const char *body)
    {
        std::string result;
        bool done = false;
        // The body runs as a function, which is why callers write "return". A null value becomes
        // "<nothing>", so a failed script cannot pass for an empty string.
        view.RunInOwnWorld(body, [&](JSCValue *value) {
            gchar *text = value ? jsc_value_to_string(value) : nullptr;
            result = text ? text : "<nothing>";
            g_free(text);
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return result;
    }
    TinyHttpServer server;
    frmTabs *window = nullptr;
    PageToolsTab *tools = nullptr;
};

TEST_F(PageTools, LinksAndImagesInDocumentOrderWithDuplicates)
{
    load("/page");
    State().SoundsOn = State().PageToolsSounds = true;
    // Duplicates stay, and the anchor without an href still takes a place as an empty entry: three
    // addresses plus one blank makes four.
    EXPECT_EQ(list(1), (std::vector<std::string>{server.url("/one"), server.url("/two"), server.url("/one"), ""}));
    EXPECT_EQ(State().CurrentPageTool, 1);
    EXPECT_EQ(list(2), (std::vector<std::string>{server.url("/pic.png")}));
    // Choosing a link previews its target.
    list(1);
    tools->Select(0);
    EXPECT_TRUE(waitFor([&] { return tools->WB2.LocationName() == "One"; }));
    // Only the page's own links and images: a drawing's are not.
    server.set("/drawn", {200, "text/html", "<html><head><title>D</title></head><body><svg><a href=\"/two\"><text>2</text></a>"
                                            "<image href=\"/other.png\"/></svg><a href=\"/one\">1</a><img src=\"/pic.png\"></body></html>"});
    load("/drawn");
    // The drawing's link to /two comes first in the document, so a listing that took it in would
    // have two entries and not one.
    EXPECT_EQ(list(1), (std::vector<std::string>{server.url("/one")}));
    EXPECT_EQ(list(2), (std::vector<std::string>{server.url("/pic.png")}));
    load("/one");
    EXPECT_TRUE(list(2).empty());
    EXPECT_TRUE(list(4).empty());
    EXPECT_EQ(tools->lstValues.count(), 0u);
    EXPECT_TRUE(waitFor([&] { return tools->WB2.LocationURL() == "about:blank"; })); // emptied by the listing
}

TEST_F(PageTools, MarkupListingsKeepValuesInStepAndTheRootPreviewsThePage)
{
    load("/page");
    EXPECT_EQ(list(4), (std::vector<std::string>{"META", "META"}));
    ASSERT_EQ(tools->lstValues.count(), 2u);
    // A meta element has no content of its own, so this listing stores the outer markup, while the
    // listing of all elements stores the inner markup.
    EXPECT_EQ(tools->lstValues.value(1), script(window->WB, "return document.getElementsByTagName('meta')[1].outerHTML;"));
    // Tests for a prefix. It stops before the attribute's value, because how the angle brackets in
    // it are written is left to the engine comparison above.
    EXPECT_EQ(tools->lstValues.value(1).rfind("<meta name=\"b\" content=\"", 0), 0u) << tools->lstValues.value(1);
    const std::vector<std::string> tags = list(3);
    ASSERT_GE(tags.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(tags.begin(), tags.begin() + 3), (std::vector<std::string>{"HTML", "HEAD", "TITLE"}));
    EXPECT_EQ(tools->lstValues.count(), tags.size());
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "B"), 0); // template content is not part of the document
    // The position in the tag list is also the index into the values. For this page the order
    // gives TEMPLATE at 11 and P at 12.
    const size_t p = size_t(std::find(tags.begin(), tags.end(), "P") - tags.begin());
    // The ampersand stays escaped because the value is markup, while the two non-ASCII characters
    // come through as plain UTF-8.
    EXPECT_EQ(tools->lstValues.value(p), "x &amp; y \xc3\xa9\xe6\x97\xa5");
    const size_t t = size_t(std::find(tags.begin(), tags.end(), "TEMPLATE") - tags.begin());
    // The inner element has no entry of its own, yet it appears in the template's value, since
    // innerHTML of a template serialises its content.
    EXPECT_EQ(tools->lstValues.value(t), "<b>inside</b>");

    // The root entry shows the page's whole inner markup in the preview, as plain text.
    const std::string root = script(window->WB, "return document.documentElement.innerHTML;");
    EXPECT_EQ(tools->lstValues.value(0), root);
    // The listing empties the preview first. Waiting for that blank page keeps its load from being
    // mixed up with the one the selection starts.
    ASSERT_TRUE(waitFor([&] { return tools->WB2.LocationURL() == "about:blank" && !tools->WB2.Busy(); }));
    bool shown = false;
    auto c = tools->PreviewShown.connect([&] { shown = true; });
    tools->Select(0);
    ASSERT_TRUE(waitFor([&] { return shown; }));
    c.disconnect();
    EXPECT_EQ(script(tools->WB2, "return document.body.firstChild.textContent;"), root);
    // Text, not markup: one preformatted block whose parts hold one text node each.
    EXPECT_EQ(script(tools->WB2, "const pre = document.body.firstChild; return document.body.children.length + ' ' + pre.tagName + ' ' "
                                 "+ Array.prototype.every.call(pre.children, b => b.childNodes.length === 1 && b.firstChild.nodeType === 3) "
                                 "+ ' ' + (pre.querySelectorAll('*').length === pre.children.length);"),
              "1 PRE true true");

    // Values stay what they were when the listing ran, whatever the page does later; a links
    // listing leaves them alone.
    script(window->WB, "document.body.innerHTML = '<p>changed</p>'; return 1;");
    // This replaces the entries but not the values, so from here the index p fits only the values
    // of the earlier listing of all elements.
    list(1);
    EXPECT_EQ(tools->lstValues.value(p), "x &amp; y \xc3\xa9\xe6\x97\xa5");
}

TEST_F(PageTools, EveryValueIsTheEnginesOwnMarkup)
{
    // Each piece is serialised by a rule of its own: unescaped text in style and script, a
    // non-breaking space, the newline the parser drops after pre, elements without end tags, a
    // mixed-case SVG name and the tbody the parser adds to the table.
    server.set("/mixed", {200, "text/html",
                          "<!DOCTYPE html><html><head><title>M &amp; m</title><style>p > b { color: red }</style>"
                          "<script>if (1 < 2 && 3 > 2) { var s = '</p>'; }</script></head><body>"
                          "<!-- a comment --><p class=\"a&amp;b\" title='say \"hi\"'>x&nbsp;&lt;y&gt;</p>"
                          "<pre>\nline</pre><textarea>t &amp; u</textarea><br><img src=x alt=\"\">"
                          "<svg viewBox=\"0 0 1 1\"><linearGradient id=g></linearGradient><text>s</text></svg>"
                          "<table><tr><td>cell</td></tr></table><noscript><b>ns</b></noscript>"
                          "<template><i>t</i></template><select><option selected>o</option></select></body></html>"});
    // Made by script so that the serialisation cannot be read back as it stands: a comment
    // holding "-->", raw text holding its own end tag, an image with a child.
    server.set("/tricky", {200, "text/html",
                           "<html><head><title>T</title></head><body><p>a</p><div id=d><i>i</i></div><script>"
                           "var d = document.getElementById('d');"
                           "d.appendChild(document.createComment('x --> <p>fake</p>'));"
                           "var s = document.createElement('script'); s.type = 'text/plain';"
                           "s.textContent = 'a <\\/script><b>not</b>'; d.appendChild(s);"
                           "var m = document.createElement('img'); m.appendChild(document.createElement('span'));"
                           "d.appendChild(m);</script><p>after \xf0\x9f\x98\x80</p></body></html>"});
    for (const char *page : {"/mixed", "/tricky"}) {
        SCOPED_TRACE(page);
        load(page);
        const std::vector<std::string> tags = list(3);
        // Inner markup may contain newlines. Encoding each value turns them into %0A, so the
        // newlines used to join the list separate elements and nothing else.
        const std::vector<std::string> engine = text::Split(
            script(window->WB, "return Array.prototype.map.call(document.getElementsByTagName('*'), "
                               "e => encodeURIComponent(e.innerHTML)).join('\\n');"),
            '\n');
        // Must hold before the loop, which uses one index for the engine's list, the tags and the
        // values.
        ASSERT_EQ(tags.size(), engine.size());
        for (size_t i = 0; i < engine.size(); ++i) {
            gchar *markup = g_uri_unescape_string(engine[i].c_str(), nullptr);
            EXPECT_EQ(tools->lstValues.value(i), markup ? markup : "") << i << " " << tags[i];
            g_free(markup);
        }
    }
}

TEST_F(PageTools, LargeOtherAndMissingDocumentsAndChoicesWithoutAnEntry)
{
    std::string many = "<html><body>";
    for (int i = 0; i < 40000; ++i)
        many += "<i></i>";
    server.set("/many", {200, "text/html", many + "</body></html>"});
    load("/many");
    const std::vector<std::string> tags = list(3);
    // 40,000 from the loop plus HTML, BODY and the HEAD that the parser adds. The last index is
    // therefore 40002, an empty i element.
    EXPECT_EQ(tags.size(), 40003u); // more than 32,767 elements are listed whole
    EXPECT_EQ(tools->lstValues.count(), 40003u);
    EXPECT_EQ(tools->lstValues.value(40002), "");
    // Nothing chosen, or a choice while the preview has no document yet: nothing fails.
    tools->PreviewSelected();
    tools->Select(1);
    tools->PreviewSelected();

    server.set("/drawing.svg", {200, "image/svg+xml", "<svg xmlns=\"http://www.w3.org/2000/svg\"><a href=\"x\"><text>1</text></a></svg>"});
    load("/drawing.svg");
    EXPECT_TRUE(list(1).empty());
    EXPECT_TRUE(list(3).empty());
    // The previous listing left 40,003 values, so zero shows that a document of another kind
    // clears them too.
    EXPECT_EQ(tools->lstValues.count(), 0u);
}

TEST_F(PageTools, PreviewsOpenOnlyWebAddressesThePageChose)
{
    // A second server gives the preview a page from a different address than the listed page, with
    // a cookie that a script run inside it could read.
    TinyHttpServer other;
    other.set("/secret", {200, "text/html", "<html><head><title>Other</title></head><body>"
                                            "<script>document.cookie='secret=other-origin'</script></body></html>"});
    for (const std::string hostile : {"javascript:document.title='ran:'+document.cookie", "file:///etc/hostname",
                                      "data:text/html,<title>ran</title>", "about:config"}) {
        SCOPED_TRACE(hostile);
        // Escaping keeps quotes and angle brackets, as in the data address, inside the href, so
        // the link carries the address exactly as written in the list.
        server.set("/attack", {200, "text/html", "<html><head><title>Attack</title></head><body><a href=\"" + other.url("/secret")
                                                     + "\">other</a><a href=\"" + text::HtmlEscaped(hostile) + "\">x</a></body></html>"});
        load("/attack");
        ASSERT_EQ(list(1).size(), 2u);
        tools->Select(0);
        // The other page has to be fully in place first. A script address that ran would then
        // change its title to "ran:secret=other-origin", which the check below would see.
        ASSERT_TRUE(waitFor([&] { return tools->WB2.LocationName() == "Other" && !tools->WB2.Busy(); }));
        tools->Select(1);
        EXPECT_TRUE(waitFor([&] { return window->statusText().rfind("Not opened in the preview: ", 0) == 0; })) << window->statusText();
        // Leaves time for a load that should not happen to show itself; without the pause the
        // checks could pass too early.
        settle(200);
        // Whatever the preview shows, it is still the other page, untouched.
        EXPECT_EQ(script(tools->WB2, "return document.title;"), "Other");
        // The title reveals a script run inside the page, the address reveals a move to another
        // one, so both are compared.
        EXPECT_EQ(tools->WB2.LocationURL(), other.url("/secret"));
    }
}
} // namespace
