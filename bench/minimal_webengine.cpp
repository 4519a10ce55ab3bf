// The baseline: a bare window with one engine view, loading a file and quitting when done.
#include <QApplication>
#include <QWebEngineView>

#include <cstdio>
#include <ctime>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [] {
        // The wall clock at document-complete, for the harness to set against the moment it
        // started this process: the time to tear down afterwards is not part of start-up.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("complete: %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    view.resize(1024, 768);
    view.show();
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    return app.exec();
}
