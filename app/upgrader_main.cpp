#include "core/MessageBox.h"
#include "upgrader/AllocatorTuning.h"
#include "upgrader/frmDownloadUpgrade.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    RestartWithTunedAllocator(argv);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("upgrade-vantorell"));
    const std::optional<UpgradeArguments> arguments = ReadUpgradeArguments(app.arguments().mid(1));
    if (!arguments) {
        ShowMessage(nullptr, QStringLiteral("Error: This program cannot be run on its own."),
                    QStringLiteral("Kestrova Vantorell Upgrader"));
        return 1;
    }
    frmDownloadUpgrade window(*arguments, QCoreApplication::applicationDirPath() + QStringLiteral("/kestrova-vantorell"));
    window.show();
    return app.exec();
}
