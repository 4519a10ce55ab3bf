// The page tools listings and their preview, with the real engine.
#include "browser/HtmlView.h"
#include "browser/WindowFixture.h"
#include "core/BuildSetting.h"
#include "core/SoundCues.h"
#include "pagetools/PageToolsTab.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"

#include <QListWidget>
#include <QStatusBar>
#include <QTabWidget>

// Runs the page tools tab of a real browser window against pages from a local HTTP server and
// checks its listings and the preview they feed. QtTest calls init() before every test, which
// builds a new window and loads /page, so a test can list at once. list() runs a command and
// returns the texts in lstLinks; after a markup listing, commands 3 and 4, lstValues holds the
// markup for the same rows. click() sends a row to the preview, WB2, which loads in its own time,
// so tests poll it instead of reading it once.
class TestPageTools : public QObject {
    Q_OBJECT

    LocalHttpServer server;
    frmTabs *window = nullptr;
    PageToolsTab *tools = nullptr;

    void load(const QString &path)
    {
        // The spy is in place before the navigation starts, so a document that completes quickly
        // is still counted.
        QSignalSpy done(window->WB, &HtmlView::DocumentComplete);
        window->WB->Navigate2(server.url(path).toString());
        QVERIFY(done.wait(20000));
    }
    // Commands as the tests use them: 1 lists links, 2 images, 3 all elements and 4 META tags.
    QStringList list(int command)
    {
        QSignalSpy finished(tools, &PageToolsTab::listingFinished);
        tools->PageToolsCommand(command);
        // QVERIFY returns without a value on failure, which a function returning QStringList
        // cannot do, so it sits in a void lambda. After a timeout list() therefore goes on and
        // returns whatever lstLinks holds.
        [&] { QVERIFY(finished.wait(20000)); }();
        QStringList entries;
        for (int i = 0; i < tools->lstLinks->count(); ++i)
            entries << tools->lstLinks->item(i)->text();
        return entries;
    }
    void click(int row)
    {
        tools->lstLinks->setCurrentRow(row);
        tools->previewSelected();
    }
    QString previewText()
    {
        QString text;
        bool done = false;
        // The engine answers through a callback, so qWaitFor runs the event loop until it has
        // fired. A null string stands for no answer in ten seconds and compares equal to an empty
        // body's text.
        window->WB2->bodyInnerText([&](QString t) {
            text = t;
            done = true;
        });
        return QTest::qWaitFor([&] { return done; }, 10000) ? text : QString();
    }

private slots:
    void initTestCase()
    {
        SetAppPathOverride(StageDir());
        OverrideBuildSetting(BuildSetting::MakerSiteURL, "about:blank");
        // Holds the cases the listing tests count on: a repeated link, an anchor without href, an
        // escaped attribute value and template content.
        server.addPage("/page", "<!DOCTYPE html><html><head><title>P</title>"
                                "<meta name=\"a\" content=\"1\"><meta name=\"b\" content=\"&lt;2&gt;\"></head>"
                                "<body><a href=\"/one\">1</a><a href=\"/two\">2</a><a href=\"/one\">1 again</a>"
                                "<a name=\"anchor\">no address</a><img src=\"/pic.png\">"
                                "<template><b>inside</b></template><p>x &amp; y</p></body></html>");
        // Markup whose serialisation has special rules: raw text in style and script, both kinds
        // of quote, a no-break space, the newline the parser drops after the pre tag, void
        // elements and a mixed-case SVG name.
        server.addPage("/mixed", "<!DOCTYPE html><html><head><title>M &amp; m</title><style>p > b { color: red }</style>"
                                 "<script>if (1 < 2 && 3 > 2) { var s = '</p>'; }</script></head><body>"
                                 "<!-- a comment --><p class=\"a&amp;b\" title='say \"hi\"'>x&nbsp;&lt;y&gt;</p>"
                                 "<pre>\nline</pre><textarea>t &amp; u</textarea><br><img src=x alt=\"\">"
                                 "<svg viewBox=\"0 0 1 1\"><linearGradient id=g></linearGradient><text>s</text></svg>"
                                 "<table><tr><td>cell</td></tr></table><noscript><b>ns</b></noscript>"
                                 "<template><i>t</i></template><select><option selected>o</option></select></body></html>");
        // Made by script so that the serialisation cannot be read back as it stands: a comment
        // holding "-->", raw text holding its own end tag, an image with a child.
        server.addPage("/tricky", "<html><head><title>T</title></head><body><p>a</p><div id=d><i>i</i></div><script>"
                                  "var d = document.getElementById('d');"
                                  "d.appendChild(document.createComment('x --> <p>fake</p>'));"
                                  "var s = document.createElement('script'); s.type = 'text/plain';"
                                  "s.textContent = 'a <\\/script><b>not</b>'; d.appendChild(s);"
                                  "var m = document.createElement('img'); m.appendChild(document.createElement('span'));"
                                  "d.appendChild(m);</script><p>after</p></body></html>");
        server.addPage("/one", "<html><head><title>One</title></head><body>one</body></html>");
        server.addPage("/bare", "<html><body><p>nothing here</p></body></html>");
        server.addPage("/drawn", "<html><head><title>D</title></head><body><svg><a href=\"/two\"><text>2</text></a>"
                                 "<image href=\"/other.png\"/></svg><a href=\"/one\">1</a><img src=\"/pic.png\"></body></html>");
        server.addPage("/drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><a href=\"x\"><text>1</text></a></svg>",
                       "image/svg+xml");
        QByteArray many = "<html><body>";
        for (int i = 0; i < 40000; ++i)
            many += "<i></i>";
        server.addPage("/many", many + "</body></html>");
    }

    void init()
    {
        FreshSession();
        window = new frmTabs;
        window->show();
        tools = window->pageToolsTab;
        load("/page");
    }

    void cleanup() { CloseAndWait(window); }

    void linksAndImagesInDocumentOrderWithDuplicates()
    {
        State().SoundsOn = State().PageToolsSounds = true;
        QSignalSpy cues(&SoundCuePlayer::instance(), &SoundCuePlayer::started);
        const QStringList links = list(1);
        // The fourth entry is the anchor without href: it is listed with an empty text rather than
        // left out. The relative addresses of the page come back absolute.
        QCOMPARE(links, QStringList({server.url("/one").toString(), server.url("/two").toString(),
                                     server.url("/one").toString(), QString()}));
        QCOMPARE(State().CurrentPageTool, qint16(1));
        QVERIFY(cues.last().first().toString().endsWith("/viewLinks.wav"));
        QCOMPARE(list(2), QStringList({server.url("/pic.png").toString()}));

        // A click on a link previews its target.
        list(1);
        click(0);
        QTRY_COMPARE_WITH_TIMEOUT(window->WB2->LocationName(), QString("One"), 20000);

        // Only the page's own links and images: a drawing's links and pictures are not.
        load("/drawn");
        QCOMPARE(list(1), QStringList({server.url("/one").toString()}));
        QCOMPARE(list(2), QStringList({server.url("/pic.png").toString()}));

        load("/bare");
        QCOMPARE(list(2), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(window->WB2->url(), QUrl("about:blank"), 10000);
    }

    void markupListingsKeepValuesInStep()
    {
        const QStringList metas = list(4);
        QCOMPARE(metas, QStringList({"META", "META"}));
        QCOMPARE(tools->lstValues.count(), 2);
        // A META has no inner markup, so its value is the whole tag. The page's escaped angle
        // brackets come back unescaped inside the attribute.
        QCOMPARE(tools->lstValues.value(1), QString("<meta name=\"b\" content=\"<2>\">"));

        const QStringList tags = list(3);
        QCOMPARE(tags.mid(0, 3), QStringList({"HTML", "HEAD", "TITLE"}));
        QCOMPARE(tools->lstValues.count(), tags.size());
        QVERIFY(!tags.contains("B")); // template content is not part of the document
        const int p = int(tags.indexOf("P"));
        // For command 3 the value is the inner markup, so the ampersand stays escaped as the
        // engine serialises text.
        QCOMPARE(tools->lstValues.value(p), QString("x &amp; y"));
        const int t = int(tags.indexOf("TEMPLATE"));
        QCOMPARE(tools->lstValues.value(t), QString("<b>inside</b>"));

        // The root entry previews the page's whole inner markup, as plain text.
        QString rootMarkup;
        bool read = false;
        window->WB->rootInnerHTML([&](QString m) {
            rootMarkup = m;
            read = true;
        });
        QTRY_VERIFY(read);
        QCOMPARE(tools->lstValues.value(0), rootMarkup);
        // The preview must have settled on the blank page before the click, or that page could
        // arrive late and replace the text. qWait(0) lets events already queued run.
        QTRY_COMPARE_WITH_TIMEOUT(window->WB2->url(), QUrl("about:blank"), 10000);
        QTest::qWait(0);
        click(0);
        // The text equals the markup only if the preview shows tags as characters; rendered tags
        // would vanish from the body's text. previewText() is asked again until the new page is
        // up.
        QTRY_COMPARE_WITH_TIMEOUT(previewText(), rootMarkup, 10000);

        // Values stay what they were when the listing ran, whatever the page does later.
        window->WB->setBodyInnerHTML("<p>changed</p>");
        load("/bare");
        // p is still the row from the first tag listing; /bare has not been listed, so the old
        // values must stand.
        QCOMPARE(tools->lstValues.value(p), QString("x &amp; y"));

        // Links leave the markup values as they were.
        list(1);
        QCOMPARE(tools->lstValues.value(p), QString("x &amp; y"));
        load("/page");
        QCOMPARE(list(4), QStringList({"META", "META"}));
    }

    void everyValueIsTheEnginesOwnMarkup_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("parsed") << "/mixed";
        QTest::newRow("made by script") << "/tricky";
    }

    void everyValueIsTheEnginesOwnMarkup()
    {
        QFETCH(QString, page);
        load(page);
        const QStringList tags = list(3);
        QVector<ElementInfo> elements;
        bool read = false;
        window->WB->documentElements(ElementInnerHTML, [&](QVector<ElementInfo> e) {
            elements = e;
            read = true;
        });
        QTRY_VERIFY(read);
        QCOMPARE(tags.size(), elements.size());
        for (int i = 0; i < elements.size(); ++i)
            QVERIFY2(tools->lstValues.value(i) == elements[i].innerHTML,
                     qPrintable(QString("%1 %2: %3 / %4").arg(i).arg(tags[i], tools->lstValues.value(i), elements[i].innerHTML)));
    }

    void clicksWithoutASelectionOrADocumentDoNothing()
    {
        list(3);
        tools->lstLinks->clearSelection();
        // clearSelection() leaves the current item in place, so the current row is set to -1 as
        // well.
        tools->lstLinks->setCurrentRow(-1);
        tools->previewSelected();
        click(1); // the preview may have no document yet: nothing fails
        QVERIFY(tools->lstLinks->count() > 0);
    }

    void largeAndNonHtmlDocuments()
    {
        load("/many");
        const QStringList tags = list(3);
        // 40,000 i elements plus HTML, HEAD and BODY; the page writes no head, but the parser adds
        // one.
        QCOMPARE(tags.size(), 40003); // more than 32,767 elements are listed whole
        QCOMPARE(tools->lstValues.count(), 40003);
        // Row 40002 is the last i element, which is empty. A missing row could look the same, so
        // the count above is what proves that the row exists.
        QCOMPARE(tools->lstValues.value(40002), QString());

        list(1);
        load("/drawing.svg");
        QCOMPARE(list(1), QStringList());
        QCOMPARE(list(3), QStringList());
        // The link listings leave the values alone, so until the last listing the 40,003 from
        // /many were still held; zero shows that an empty markup listing clears them.
        QCOMPARE(tools->lstValues.count(), 0);
    }

    void previewsLoadOnlyWebAddressesThePageChose_data()
    {
        QTest::addColumn<QString>("hostile");
        // Run inside the other page, this would set its title to "ran:" plus the cookie, which the
        // title check at the end would catch.
        QTest::newRow("javascript: reading another origin's cookie") << "javascript:document.title='ran:'+document.cookie";
        QTest::newRow("file: then script") << "file:///etc/hostname";
        QTest::newRow("data: page") << "data:text/html,<title>ran</title>";
        QTest::newRow("engine page") << "chrome://version";
    }
    void previewsLoadOnlyWebAddressesThePageChose()
    {
        QFETCH(QString, hostile);
        // A page that lists a link to another origin, then one that would run in it.
        LocalHttpServer other;
        other.addPage("/secret", "<html><head><title>Other</title></head><body>"
                                 "<script>document.cookie='secret=other-origin'</script></body></html>");
        server.addPage("/attack", "<html><head><title>Attack</title></head><body><a href=\"" + other.url("/secret").toEncoded()
                                      + "\">other</a><a href=\"" + hostile.toHtmlEscaped().toUtf8() + "\">x</a></body></html>");
        load("/attack");
        const QStringList links = list(1);
        QCOMPARE(links.size(), 2);
        window->TB->setCurrentWidget(tools); // the list in front, where the user clicks
        const auto clickRow = [&](int row) {
            // visualItemRect() is in viewport coordinates, so the click goes to the viewport and
            // takes the same path as a user's.
            const QRect place = tools->lstLinks->visualItemRect(tools->lstLinks->item(row));
            QTest::mouseClick(tools->lstLinks->viewport(), Qt::LeftButton, {}, place.center());
        };
        clickRow(0);
        QTRY_COMPARE_WITH_TIMEOUT(window->WB2->title(), QString("Other"), 20000);
        clickRow(1);
        // Read with no wait, so the refusal has to reach the status bar while the click is being
        // handled.
        QVERIFY2(window->SB->currentMessage().startsWith("Not opened: "), qPrintable(window->SB->currentMessage()));
        // Whatever the preview shows, it is still the other page, untouched.
        QCOMPARE(scriptResult(window->WB2, "document.title").toString(), QString("Other"));
        QCOMPARE(window->WB2->url(), other.url("/secret"));
    }
};

KV_GUI_TEST_MAIN(TestPageTools)
#include "test_page_tools.moc"
