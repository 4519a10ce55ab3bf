#include "browser/BrowserSession.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrova-vantorell"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kestrova Vantorell"));
    return Main(app);
}
