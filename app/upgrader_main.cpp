#include "BuildSettings.h"
#include "core/MessageBox.h"
#include "upgrader/AllocatorTuning.h"
#include "upgrader/frmDownloadUpgrade.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    RestartWithTunedAllocator(argv);
    // Our words come from a web page by way of the version check: they are read here, and
    // Qt never sees them, so none of them can pick a platform plugin or a plugin folder.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    if (words.size() == 1 && (words[0] == QLatin1String("--version") || words[0] == QLatin1String("--help"))) {
        std::printf("%s\n", std::strcmp(argv[1], "--help") == 0
                                ? "Usage: upgrade-vantorell ADDRESS KILOBYTES\n"
                                  "Downloads a signed Kestrova Vantorell release; started by the browser's version check."
                                : "upgrade-vantorell " KV_VERSION_TEXT);
        return 0;
    }
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QCoreApplication::setApplicationName(QStringLiteral("upgrade-vantorell"));
    const std::optional<UpgradeArguments> arguments = ReadUpgradeArguments(words);
    if (!arguments) {
        std::fprintf(stderr, "upgrade-vantorell: Error: This program cannot be run on its own.\n");
        ShowMessage(nullptr, QStringLiteral("Error: This program cannot be run on its own."),
                    QStringLiteral("Kestrova Vantorell Upgrader"));
        return 1;
    }
    frmDownloadUpgrade window(*arguments, QCoreApplication::applicationDirPath() + QStringLiteral("/kestrova-vantorell"));
    window.show();
    return app.exec();
}
