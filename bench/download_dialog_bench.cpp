// Downloads one address through the download dialog, saved as soon as it asks, and prints
// the time from the request to the saved file. The engine is warmed on a blank page first,
// so the figure is the transfer's, as curl's time_total is.
// Usage: bench_download_dialog <url> <target file> [bare]
#include "browser/HtmlView.h"
#include "core/modDefenitions.h"
#include "downloads/DownloadDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrova-vantorell"));
    if (argc < 3)
        return 2;
    const QUrl url(QString::fromLocal8Bit(argv[1]));
    const QString target = QString::fromLocal8Bit(argv[2]);
    DownloadDialog::chooseSavePath = [target](QWidget *, const QString &) { return target; };
    // With "bare" as the third argument the engine saves the file by itself, no dialog:
    // the engine's own speed, for comparison.
    const bool bare = argc > 3 && qstrcmp(argv[3], "bare") == 0;
    if (!bare)
        InstallDownloadHandler(BrowserProfile());
    HtmlView view;
    QElapsedTimer clock;
    int code = 1;
    QObject::connect(BrowserProfile(), &QWebEngineProfile::downloadRequested, &app,
                     [&](QWebEngineDownloadRequest *download) {
                         if (bare) {
                             const QFileInfo file(target);
                             download->setDownloadDirectory(file.absolutePath());
                             download->setDownloadFileName(file.fileName());
                             QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, &app, [&] {
                                 std::printf("engine: %lld ms\n", static_cast<long long>(clock.elapsed()));
                                 code = 0;
                                 QCoreApplication::quit();
                             });
                             download->accept();
                             return;
                         }
                         DownloadDialog *dialog = DialogForDownload(download->id());
                         if (!dialog)
                             return;
                         QObject::connect(dialog, &DownloadDialog::saved, &app, [&clock, &code, dialog] {
                             std::printf("dialog: %lld ms\n", static_cast<long long>(clock.elapsed()));
                             code = 0;
                             dialog->close();
                             QCoreApplication::quit();
                         });
                         QObject::connect(dialog, &DownloadDialog::failed, &app, [](const QString &why) {
                             std::fprintf(stderr, "failed: %s\n", qPrintable(why));
                             QCoreApplication::quit();
                         });
                         dialog->cmdSave->click();
                     });
    QObject::connect(&view, &HtmlView::DocumentComplete, &app, [&] {
        clock.start();
        view.page()->download(url);
    }, Qt::SingleShotConnection);
    // Shown, as the browser's window is when a download starts: fonts and styles are loaded.
    view.show();
    QLabel("warm").show();
    view.Navigate2(QStringLiteral("about:blank"));
    app.exec();
    return code;
}
