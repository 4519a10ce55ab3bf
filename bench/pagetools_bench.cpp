// Page tools listings on large pages: the all-elements listing of about 70,000 elements,
// the links listing of 20,000 links, what the all-elements listing keeps for a page
// nested 10,000 levels deep against the page's own size, and on a page of about 8 MB and
// 180,000 elements the all-elements listing and the preview of its root element.
// Usage: bench_pagetools, or bench_pagetools --real <page.html>... for pages on the machine:
// every listing of each, and the preview of its root element.
#include "core/MemoryTuning.h"
#include "browser/HtmlView.h"
#include "pagetools/PageToolsTab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {
void waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

QString writePage(const QTemporaryDir &dir, const char *name, const QByteArray &page)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(page);
    return file.fileName();
}

qint64 timeListing(HtmlView &view, PageToolsTab &tools, const QString &path, int command)
{
    bool loaded = false;
    auto c = QObject::connect(&view, &HtmlView::DocumentComplete, [&] { loaded = true; });
    view.Navigate2(path);
    waitFor([&] { return loaded; });
    QObject::disconnect(c);
    // The page settles first, as it has by the time anybody clicks: what its renderer still
    // does after the load (its own scripts, the first layout) is not the listing's. Settled
    // is when a script that does nothing comes back at once, twice in a row.
    QElapsedTimer settling;
    settling.start();
    for (int quick = 0; quick < 2 && settling.elapsed() < 10000;) {
        bool answered = false;
        QElapsedTimer trip;
        trip.start();
        view.runScript(QStringLiteral("0"), [&](const QVariant &) { answered = true; });
        waitFor([&] { return answered; });
        quick = trip.elapsed() < 20 ? quick + 1 : 0;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    bool listed = false;
    auto d = QObject::connect(&tools, &PageToolsTab::listingFinished, [&] { listed = true; });
    QElapsedTimer clock;
    clock.start();
    tools.PageToolsCommand(command);
    waitFor([&] { return listed; });
    QObject::disconnect(d);
    return clock.elapsed();
}

// After the all-elements listing: the root element (the whole markup) previewed, as a
// click on the first entry does, until the preview view holds all of it.
qint64 timeRootPreview(PageToolsTab &tools)
{
    bool blank = false;
    auto e = QObject::connect(tools.WB2, &HtmlView::DocumentComplete, [&] { blank = true; });
    tools.WB2->Navigate2(QStringLiteral("about:blank"));
    waitFor([&] { return blank; });
    QObject::disconnect(e);
    const qsizetype rootLength = tools.lstValues.value(0).size();
    QElapsedTimer preview;
    preview.start();
    tools.lstLinks->setCurrentRow(0);
    emit tools.lstLinks->itemClicked(tools.lstLinks->item(0)); // as a click on the first entry
    bool shown = false;
    while (!shown && preview.elapsed() < 60000) {
        bool answered = false;
        tools.WB2->runScript(QStringLiteral("(function(){var p=document.body&&document.body.firstChild;"
                                            "return p&&p.tagName==='PRE'?p.textContent.length:-1;})()"),
                             [&](const QVariant &v) {
                                 shown = qsizetype(v.toDouble()) == rootLength;
                                 answered = true;
                             });
        waitFor([&] { return answered; });
    }
    return preview.elapsed();
}

// "--real": each page given, as it is: every listing, and the root element's preview.
int measureRealPages(HtmlView &view, PageToolsTab &tools, const QStringList &paths)
{
    static const char *const listings[] = {"links", "images", "all elements", "META tags"};
    for (const QString &path : paths) {
        const QFileInfo page(path);
        if (!page.isFile())
            return 2;
        std::printf("%s (%lld bytes):", qPrintable(page.fileName()), static_cast<long long>(page.size()));
        // The all-elements listing last: the preview is of its first entry.
        for (const int command : {1, 2, 4, 3}) {
            const qint64 ms = timeListing(view, tools, page.absoluteFilePath(), command);
            std::printf(" %s: %d entries in %lld ms;", listings[command - 1], tools.lstLinks->count(),
                        static_cast<long long>(ms));
        }
        std::printf(" preview of the root element: %lld ms\n", static_cast<long long>(timeRootPreview(tools)));
        std::fflush(stdout);
    }
    return 0;
}
}

int main(int argc, char **argv)
{
    KeepLargeBlocksApart(); // as the program does
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    HtmlView view;
    PageToolsTab tools(nullptr, &view);
    if (argc > 1 && qstrcmp(argv[1], "--real") == 0) {
        QStringList paths;
        for (int i = 2; i < argc; ++i)
            paths << QString::fromLocal8Bit(argv[i]);
        return measureRealPages(view, tools, paths);
    }

    QByteArray elements = "<html><body>";
    for (int i = 0; i < 23300; ++i)
        elements += "<div><span>cell " + QByteArray::number(i) + "</span><b>x</b></div>\n";
    elements += "</body></html>";
    const qint64 allMs = timeListing(view, tools, writePage(dir, "elements.html", elements), 3);
    std::printf("all elements: %d entries in %lld ms\n", tools.lstLinks->count(), static_cast<long long>(allMs));

    QByteArray links = "<html><body>";
    for (int i = 0; i < 20000; ++i)
        links += "<a href=\"/page" + QByteArray::number(i) + ".html\">link</a>\n";
    links += "</body></html>";
    const qint64 linksMs = timeListing(view, tools, writePage(dir, "links.html", links), 1);
    std::printf("links: %d entries in %lld ms\n", tools.lstLinks->count(), static_cast<long long>(linksMs));

    // About 8 MB and 180,000 elements: listed, then the root element (the whole markup)
    // previewed, until the preview view holds it.
    QByteArray big = "<html><head><title>Big</title></head><body>";
    for (int i = 0; i < 30000; ++i)
        big += "<div class=\"row r" + QByteArray::number(i) + "\"><p>item " + QByteArray::number(i)
            + " with some text to read, as documentation pages have it, and a little more text here"
              " so that the page grows to its real size</p><span>x</span><a href=\"/p/" + QByteArray::number(i)
            + "\">link to page " + QByteArray::number(i) + "</a><b>bold</b><i>it</i></div>\n";
    big += "</body></html>";
    const qint64 bigMs = timeListing(view, tools, writePage(dir, "big.html", big), 3);
    std::printf("big page: %lld bytes, all elements: %d entries in %lld ms\n", static_cast<long long>(big.size()),
                tools.lstLinks->count(), static_cast<long long>(bigMs));
    const qsizetype rootLength = tools.lstValues.value(0).size();
    const qint64 previewMs = timeRootPreview(tools);
    std::printf("preview of the root element (%lld characters): %lld ms\n", static_cast<long long>(rootLength),
                static_cast<long long>(previewMs));

    QByteArray nested = "<html><body>";
    for (int i = 0; i < 10000; ++i)
        nested += "<div>" + QByteArray::number(i);
    for (int i = 0; i < 10000; ++i)
        nested += "</div>";
    nested += "</body></html>";
    timeListing(view, tools, writePage(dir, "nested.html", nested), 3);
    qint64 kept = 0;
    // Everything the listing holds: the one markup text and two positions per element.
    kept = qint64(tools.lstValues.count()) * 8;
    QString sample = tools.lstValues.value(0);
    kept += qint64(sample.size()) * 2;
    std::printf("nested page: %lld bytes of markup, %d entries, the values keep about %lld bytes (%.1fx)\n",
                static_cast<long long>(nested.size()), tools.lstLinks->count(), static_cast<long long>(kept),
                double(kept) / double(nested.size()));
    return 0;
}
