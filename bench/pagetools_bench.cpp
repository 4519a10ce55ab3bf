// Page tools listings on large pages: the all-elements listing of about 70,000 elements,
// the links listing of 20,000 links, and what the all-elements listing keeps for a page
// nested 10,000 levels deep, against the page's own size.
#include "browser/HtmlView.h"
#include "pagetools/PageToolsTab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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
    bool listed = false;
    auto d = QObject::connect(&tools, &PageToolsTab::listingFinished, [&] { listed = true; });
    QElapsedTimer clock;
    clock.start();
    tools.PageToolsCommand(command);
    waitFor([&] { return listed; });
    QObject::disconnect(d);
    return clock.elapsed();
}
}

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    HtmlView view;
    PageToolsTab tools(nullptr, &view);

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
