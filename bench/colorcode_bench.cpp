// Colour coding a generated page of about 1 MB and 68,000 tags: how long the pass takes,
// the longest wait between two turns of the event loop meanwhile, and how long fetching
// the page's source into the editor takes. Usage: bench_colorcode <page.html>
// (the page is written there first, for the pygmentize baseline to read the same file).
#include "browser/HtmlView.h"
#include "core/modDefenitions.h"
#include "source/PageSourceTab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>

namespace {
QByteArray generatePage()
{
    QByteArray page = "<!DOCTYPE html>\n<html><head><title>Generated</title>\n";
    int tags = 0;
    for (int i = 0; tags < 68000; ++i) {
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

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray page = generatePage();
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(page);
    out.close();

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
    QElapsedTimer fetch;
    fetch.start();
    tab.GetPageSource();
    while (tab.RTBPageSource->document()->isEmpty() && fetch.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const qint64 fetchMs = fetch.elapsed();

    // The pass, with a timer that notes every turn of the event loop.
    tab.RTBPageSource->setPlainText(QString::fromUtf8(page));
    QElapsedTimer sinceTurn;
    qint64 longestGap = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longestGap = qMax(longestGap, sinceTurn.elapsed());
        sinceTurn.restart();
    });
    QElapsedTimer pass;
    pass.start();
    sinceTurn.start();
    turns.start();
    tab.ColorCodeTags();
    const qint64 passMs = pass.elapsed();
    longestGap = qMax(longestGap, sinceTurn.elapsed());
    turns.stop();

    std::printf("page: %lld bytes\nGetPageSource fills the editor: %lld ms\nColorCodeTags: %lld ms\n"
                "longest time between event loop turns: %lld ms\n",
                static_cast<long long>(page.size()), static_cast<long long>(fetchMs), static_cast<long long>(passMs),
                static_cast<long long>(longestGap));
    return 0;
}
