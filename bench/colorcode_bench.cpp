// Colour coding a generated page of about 1 MB (68,000 tags) per MB asked for: how long
// the pass takes (median of three) and the longest wait between two turns of the event
// loop meanwhile; and
// fetching the page's source into the editor: the engine's hand-over alone (the script
// round trip), the whole fill (medians of three), and the longest wait during the fills.
// Usage: bench_colorcode <page.html> [MB] (the page is written there first, for the
// pygmentize baseline to read the same file), or bench_colorcode --real <page.html> for a
// page that is on the machine already.
#include "browser/HtmlView.h"
#include "core/MemoryTuning.h"
#include "core/modDefenitions.h"
#include "source/PageSourceTab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {
QByteArray generatePage(int megabytes)
{
    QByteArray page = "<!DOCTYPE html>\n<html><head><title>Generated</title>\n";
    int tags = 0;
    for (int i = 0; tags < 68000 * megabytes; ++i) {
        if (i % 500 == 0) {
            page += "<script>for (var i = 0; i < 10; i++) { if (i < 3 && i > 1) console.log('<b>'); }</script>\n";
            tags += 2;
        }
        page += "<div class=\"row r" + QByteArray::number(i) + "\"><span>item " + QByteArray::number(i)
            + "</span> <a href=\"/p/" + QByteArray::number(i) + "\">link</a></div>\n";
        tags += 6;
    }
    page += "</body></html>\n";
    return page;
}
}

// Notes every turn of the event loop from its making until stop(), which returns the
// longest time between two turns.
class GapWatch {
public:
    GapWatch()
    {
        m_turns.setInterval(0);
        QObject::connect(&m_turns, &QTimer::timeout, [this] {
            m_longest = qMax(m_longest, m_sinceTurn.elapsed());
            m_sinceTurn.restart();
        });
        m_sinceTurn.start();
        m_turns.start();
    }
    qint64 stop()
    {
        m_turns.stop();
        return qMax(m_longest, m_sinceTurn.elapsed());
    }

private:
    QTimer m_turns;
    QElapsedTimer m_sinceTurn;
    qint64 m_longest = 0;
};

int main(int argc, char **argv)
{
    KeepLargeBlocksApart(); // as the program does
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    // "--real <page.html>": a page that is there already, measured as it is.
    const bool real = qstrcmp(argv[1], "--real") == 0;
    if (real && argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[real ? 2 : 1]);
    QByteArray page;
    if (real) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return 2;
        page = in.readAll();
    } else {
        const int megabytes = argc > 2 ? qMax(1, atoi(argv[2])) : 1;
        page = generatePage(megabytes);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(page);
        out.close();
    }

    HtmlView view;
    State().TagColor = 255;
    PageSourceTab tab(nullptr, &view);
    tab.resize(1000, 700);
    tab.show();

    // Fetching the source of the loaded page into the editor.
    bool loaded = false;
    QObject::connect(&view, &HtmlView::DocumentComplete, [&] { loaded = true; });
    view.Navigate2(path);
    QElapsedTimer loading;
    loading.start();
    while (!loaded && loading.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The engine's hand-over alone (the script round trip) and the whole fill, in turn
    // three times each: the medians, and the longest wait of any fill.
    bool filled = false;
    QObject::connect(&tab, &PageSourceTab::pageSourceFilled, [&] { filled = true; });
    QList<qint64> trips, fills;
    qint64 longestTripGap = 0, longestFillGap = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer roundTrip;
        GapWatch tripGaps;
        roundTrip.start();
        bool handedOver = false;
        view.rootInnerHTML([&](const QString &) { handedOver = true; });
        while (!handedOver && roundTrip.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        trips << roundTrip.elapsed();
        longestTripGap = qMax(longestTripGap, tripGaps.stop());

        filled = false;
        QElapsedTimer fetch;
        fetch.start();
        GapWatch fillGaps;
        tab.GetPageSource();
        while (!filled && fetch.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        fills << fetch.elapsed();
        longestFillGap = qMax(longestFillGap, fillGaps.stop());
    }
    std::sort(trips.begin(), trips.end());
    std::sort(fills.begin(), fills.end());
    const qint64 roundTripMs = trips[1];
    const qint64 fetchMs = fills[1];
    std::printf("longest time between event loop turns during the round trip alone: %lld ms\n",
                static_cast<long long>(longestTripGap));

    // The pass, three times over the uncoloured text: the median, and the longest wait of
    // any pass. (A single pass of a megabyte is over in about a tenth of a second, where
    // the machine's own hiccups weigh as much as the work.)
    QList<qint64> passes;
    qint64 longestGap = 0;
    for (int run = 0; run < 3; ++run) {
        tab.RTBPageSource->setPlainText(QString::fromUtf8(page));
        QElapsedTimer pass;
        pass.start();
        GapWatch passGaps;
        tab.ColorCodeTags();
        passes << pass.elapsed();
        longestGap = qMax(longestGap, passGaps.stop());
    }
    std::sort(passes.begin(), passes.end());
    const qint64 passMs = passes[1];

    std::printf("page: %lld bytes\nscript round trip: %lld ms\nGetPageSource fills the editor: %lld ms, "
                "longest time between event loop turns: %lld ms\nColorCodeTags: %lld ms\n"
                "longest time between event loop turns: %lld ms\n",
                static_cast<long long>(page.size()), static_cast<long long>(roundTripMs),
                static_cast<long long>(fetchMs), static_cast<long long>(longestFillGap),
                static_cast<long long>(passMs), static_cast<long long>(longestGap));
    return 0;
}
