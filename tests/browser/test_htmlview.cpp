/*
 * Drives real HtmlView objects against pages served by a local HTTP server and checks what the
 * view signals, returns and requests. The tests work asynchronously: a load, script or read is
 * started, and the test then spins the event loop until a signal or callback has set a local
 * variable. Request counts on the server show whether a refused navigation really stayed off the
 * network. Views are created per test, but the server is shared, so a test that expects a count of
 * zero depends on which tests ran before it.
 */
#include "browser/HtmlView.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"

#include <QWebEngineNewWindowRequest>

// Qt Test runs the slots in declaration order, and the counts rely on it. The /frame check has to
// precede the tests that load /page without cancelling its frame, and the offline test has to
// precede the later ones that load /next.
class TestHtmlView : public QObject {
    Q_OBJECT

    LocalHttpServer server;

    // Loads a page and waits until the engine is done with it.
    bool loadInto(HtmlView &view, const QString &path)
    {
        // wait() reports only signals that arrive once it has started, so this relies on
        // DocumentComplete coming through the event loop after Navigate2 has returned. True means
        // that the load ended, not that the page was fetched: the offline test gets true as well.
        QSignalSpy done(&view, &HtmlView::DocumentComplete);
        view.Navigate2(server.url(path).toString());
        return done.wait(20000);
    }

    // Waits for a text the view reads out to a callback (as QTRY_VERIFY waits).
    static bool readOut(const std::function<void(std::function<void(QString)>)> &read, QString &text)
    {
        // A separate flag marks the answer, so an empty text counts as one too.
        bool done = false;
        read([&](QString t) {
            text = t;
            done = true;
        });
        return QTest::qWaitFor([&] { return done; }, 5000);
    }

private slots:
    void initTestCase()
    {
        server.addPage("/page", "<html><head><title>T1</title>"
                                "<meta name=\"keywords\" content=\"k1\"></head><body>"
                                "<a href=\"/next\" name=\"n1\">x</a><iframe src=\"/frame\"></iframe>"
                                "</body></html>");
        server.addPage("/frame", "<html><body>frame</body></html>");
        server.addPage("/next", "<html><body>next</body></html>");
        server.addPage("/popup", "<html><body>popup</body></html>");
        server.addPage("/blocked", "<html><body>blocked</body></html>");
    }

    void beforeNavigateSeesMainFrameAndFramesAndCanCancel()
    {
        HtmlView view;
        QList<QPair<QString, bool>> seen;
        connect(&view, &HtmlView::BeforeNavigate2, this, [&](const QUrl &url, bool mainFrame, bool *cancel) {
            seen.append({url.path(), mainFrame});
            // Only the frame of /page is cancelled here, and the page around it must still
            // complete for loadInto to succeed.
            if (url.path() == "/frame" || url.path() == "/blocked")
                *cancel = true;
        });
        QVERIFY(loadInto(view, "/page"));
        QVERIFY(seen.contains(qMakePair(QString("/page"), true)));
        QVERIFY(seen.contains(qMakePair(QString("/frame"), false)));
        // Zero requests shows that the cancel took effect before anything was sent, not merely
        // that the result was dropped.
        QCOMPARE(server.requestCount("/frame"), 0);

        view.Navigate2(server.url("/blocked").toString());
        // Waits for the announcement rather than for DocumentComplete, as this navigation is
        // cancelled.
        QTRY_VERIFY(seen.contains(qMakePair(QString("/blocked"), true)));
        QCOMPARE(server.requestCount("/blocked"), 0);
        QCOMPARE(view.url().path(), QString("/page"));
    }

    void documentListingAndBodyAccessGoThroughJson()
    {
        HtmlView view;
        QVERIFY(loadInto(view, "/page"));
        QCOMPARE(view.LocationName(), QString("T1"));
        QVERIFY(!view.Busy());

        QVector<ElementInfo> elements;
        bool listed = false;
        // Only the outer markup is requested, which is why innerHTML is expected to be empty
        // below.
        view.documentElements(ElementOuterHTML, [&](QVector<ElementInfo> e) {
            elements = e;
            listed = true;
        });
        QTRY_VERIFY(listed);
        QStringList tags;
        for (const ElementInfo &e : elements)
            tags << e.TagName;
        // Elements are listed in document order, parents before their children.
        QCOMPARE(tags.mid(0, 3), QStringList({"HTML", "HEAD", "TITLE"}));
        const auto meta = std::find_if(elements.begin(), elements.end(), [](const ElementInfo &e) { return e.TagName == "META"; });
        QVERIFY(meta != elements.end());
        QCOMPARE(meta->content, QString("k1"));
        QCOMPARE(meta->name, QString("keywords"));
        QVERIFY(meta->innerHTML.isEmpty()); // not asked for
        QVERIFY(meta->outerHTML.startsWith("<meta"));
        const auto link = std::find_if(elements.begin(), elements.end(), [](const ElementInfo &e) { return e.TagName == "A"; });
        // The markup says just /next; the listing gives the address resolved against the page.
        QCOMPARE(link->href, server.url("/next").toString());

        // Text that would break out of a script literal arrives unchanged.
        const QString tricky = "a\"b'c\\d</script>${x}\u2028é";
        bool written = false;
        // The flag takes the reported result, so a failed write leaves it false and the wait below
        // times out.
        view.setBodyInnerText(tricky, [&](bool ok) { written = ok; });
        QTRY_VERIFY(written);
        QString text;
        QVERIFY(readOut([&](auto done) { view.bodyInnerText(done); }, text));
        QCOMPARE(text, tricky);

        QString root;
        QVERIFY(readOut([&](auto done) { view.rootInnerHTML(done); }, root));
        QVERIFY(root.contains("<body>"));
    }

    // A long text goes into the body in pieces and arrives whole: a surrogate pair across
    // the place where a piece would end, quotes, backslashes, line ends and half a pair
    // included. A newer text takes over from one still on its way.
    void longTextArrivesWholeAndTheNewestWins()
    {
        HtmlView view;
        QVERIFY(loadInto(view, "/page"));
        QString text;
        while (text.size() < 700000)
            text += QStringLiteral("<p class=\"a\\b\">line ") + QString::number(text.size()) + QStringLiteral("</p>\u2028\n");
        const QString pair = QString::fromUtf8("\xf0\x9f\x98\x80");
        // Two code units replace two, so the length stays the same. With pieces of 262144 units,
        // index 262143 is the last of the first piece and 524287 the last of the second; index
        // 1000 lies well inside a piece for comparison.
        for (const qsizetype at : {qsizetype(262143), qsizetype(524287), qsizetype(1000)})
            text.replace(at, 2, pair); // the first half last in a piece, the second first in the next
        const qsizetype half = 600000;
        text[half] = QChar(0xd83d); // half a pair: it goes in as it is

        int firstDone = 0, secondDone = 0;
        bool firstOk = true, secondOk = false;
        view.setBodyInnerText(text, [&](bool ok) { firstOk = ok; ++firstDone; });
        QTRY_COMPARE_WITH_TIMEOUT(firstDone, 1, 10000);
        QVERIFY(firstOk);
        QVariant inPage;
        // Returns numbers instead of the text, because half a pair would not survive the way back.
        // Script and QString both count UTF-16 units, so the indexes match: 262143 must hold
        // 0xd83d and 262144 must hold 0xde00.
        view.runScript(QStringLiteral("(function(){var t=document.body.firstChild.textContent;"
                                      "return [t.length,t.charCodeAt(%1),t.charCodeAt(262143),t.charCodeAt(262144)];})()")
                           .arg(half),
                       [&](const QVariant &v) { inPage = v; });
        QTRY_VERIFY(inPage.isValid());
        QList<qlonglong> numbers;
        for (const QVariant &v : inPage.toList())
            numbers << v.toLongLong();
        QCOMPARE(numbers, QList<qlonglong>({text.size(), 0xd83d, 0xd83d, 0xde00}));
        // Read back, the half pair is told as replacement characters; all else is as it was.
        QString shown;
        QVERIFY(readOut([&](auto done) { view.bodyInnerText(done); }, shown));
        QVERIFY(shown.left(half) == text.left(half));
        // Compared from the end, so it does not matter how many replacement characters stand for
        // the half pair.
        QVERIFY(shown.endsWith(text.mid(half + 1)));

        firstDone = 0;
        view.setBodyInnerText(text, [&](bool ok) { firstOk = ok; ++firstDone; });
        // No event loop runs between the two calls, so the first text is still under way when the
        // second arrives. The overtaken call must still answer, once and with false; firstOk is
        // true from the earlier write, so only that answer can change it.
        view.setBodyInnerText(QStringLiteral("newer"), [&](bool ok) { secondOk = ok; ++secondDone; });
        QTRY_COMPARE_WITH_TIMEOUT(firstDone, 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(secondDone, 1, 10000);
        QVERIFY(!firstOk);
        QVERIFY(secondOk);
        QVERIFY(readOut([&](auto done) { view.bodyInnerText(done); }, shown));
        QCOMPARE(shown, QStringLiteral("newer"));
    }

    // The markup in pieces is the markup whole, whatever the piece size: no piece ends
    // between the halves of a surrogate pair, and only the last says it is the last.
    void theMarkupInPiecesIsTheMarkupWhole_data()
    {
        QTest::addColumn<int>("pieceChars");
        // Size 1 is smaller than a pair, so a piece has to exceed it to keep the pair together;
        // 1000 holds the whole markup at once.
        for (int size : {1, 2, 5, 6, 1000})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void theMarkupInPiecesIsTheMarkupWhole()
    {
        QFETCH(int, pieceChars);
        const QByteArray pair = "\xf0\x9f\x98\x80";
        // Counted from the "a", the pairs start at units 1, 4, 6, 9, 11 and 13. With both odd and
        // even starts, cutting blindly at every second unit would split some pair whatever markup
        // comes before.
        server.addPage("/pairs", "<html><head><title>P</title></head><body>a" + pair + "b" + pair + pair + "c" + pair + pair
                                     + pair + "</body></html>");
        HtmlView view;
        QVERIFY(loadInto(view, "/pairs"));
        QString whole;
        QVERIFY(readOut([&](auto done) { view.rootInnerHTML(done); }, whole));
        QVERIFY(whole.contains(QString::fromUtf8(pair + "b" + pair + pair + "c")));

        // Starts at a value no length can have, so a total that is never reported fails the
        // comparison.
        qsizetype total = -2;
        QString joined;
        int lasts = 0;
        bool halfPair = false;
        view.rootInnerHTMLInPieces(pieceChars, [&](qsizetype t) { total = t; }, [&](const QString &piece, bool last) {
            QVERIFY(lasts == 0); // nothing after the last
            // A piece may be empty, and front() and back() must not be called on an empty string.
            halfPair = halfPair || (!piece.isEmpty() && (piece.front().isLowSurrogate() || piece.back().isHighSurrogate()));
            joined += piece;
            lasts += last;
        });
        QTRY_COMPARE(lasts, 1);
        QCOMPARE(total, whole.size());
        QVERIFY(!halfPair);
        QCOMPARE(joined, whole);
    }

    void newWindowRequestsCanBeRefusedRedirectedOrRead()
    {
        HtmlView view;
        HtmlView other;
        QVERIFY(loadInto(view, "/page"));
        const QString open = QString("window.open(%1)").arg(HtmlView::jsonLiteral(server.url("/popup").toString()));

        // Refused: nobody opens it.
        QUrl requested;
        // The handler only notes the address and never calls openIn, which makes the engine drop
        // the request. The connection is kept so that it can be removed before the second handler
        // is connected.
        auto refuse = connect(&view, &HtmlView::NewWindow2, this,
                              [&](QWebEngineNewWindowRequest &r) { requested = r.requestedUrl(); });
        view.runScript(open, {});
        QTRY_COMPARE(requested.path(), QString("/popup"));
        QCOMPARE(server.requestCount("/popup"), 0);
        disconnect(refuse);

        // Redirected into a view of our choosing.
        connect(&view, &HtmlView::NewWindow2, this, [&](QWebEngineNewWindowRequest &r) { r.openIn(other.page()); });
        QSignalSpy otherDone(&other, &HtmlView::DocumentComplete);
        view.runScript(open, {});
        QTRY_COMPARE(other.url().path(), QString("/popup"));
        QCOMPARE(view.url().path(), QString("/page"));
    }

    void offlineRefusesNetworkRequests()
    {
        HtmlView view;
        view.setOffline(true);
        QVERIFY(view.Offline());
        // The load still completes while offline, so the request count is what proves the refusal.
        QVERIFY(loadInto(view, "/next"));
        QCOMPARE(server.requestCount("/next"), 0);
        view.setOffline(false);
        QVERIFY(loadInto(view, "/next"));
        QCOMPARE(server.requestCount("/next"), 1);
    }

    void commandsAndTheirStatus()
    {
        HtmlView view;
        QVERIFY(loadInto(view, "/next"));
        QVERIFY(view.QueryStatusWB(OLECMDID_COPY) & OLECMDF_SUPPORTED);
        QVERIFY(view.QueryStatusWB(OLECMDID_SELECTALL) & OLECMDF_ENABLED);
        // An unknown command has no status bits at all, and executing it reports failure.
        QCOMPARE(view.QueryStatusWB(12345), 0);
        QVERIFY(!view.ExecWB(12345));

        QVERIFY(view.ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, 4));
        QCOMPARE(view.zoomLevel(), 4);
        QVERIFY(view.zoomFactor() > 1.0);
        QVERIFY(view.ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, 0));
        QVERIFY(view.zoomFactor() < 1.0);
        // Level 5 is beyond the range and is refused without touching the current level, which
        // stays at the 0 set just before.
        QVERIFY(!view.ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, 5));
        QCOMPARE(view.zoomLevel(), 0);
    }

    void loadEventsArriveInOrder()
    {
        HtmlView view;
        QStringList events;
        connect(&view, &HtmlView::DownloadBegin, this, [&] { events << "begin"; });
        connect(&view, &HtmlView::DownloadComplete, this, [&] { events << "complete"; });
        connect(&view, &HtmlView::DocumentComplete, this, [&] { events << "document"; });
        QSignalSpy secure(&view, &HtmlView::SetSecureLockIcon);
        QVERIFY(loadInto(view, "/next"));
        // The whole list is compared, so a repeated signal fails just as a misplaced one does.
        QCOMPARE(events, QStringList({"begin", "complete", "document"}));
        QCOMPARE(secure.count(), 1);
        QCOMPARE(secure.first().first().toInt(), 0); // plain http is not secure
    }
};

KV_GUI_TEST_MAIN(TestHtmlView)
#include "test_htmlview.moc"
