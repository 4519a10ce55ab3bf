// Downloads a release the way the upgrade downloader does (chunks of at most 256 bytes,
// signature check, written beside the target and renamed over it) and exits.
// Usage: bench_upgrade_download <url> <public key hex> <target file>
#include "upgrader/AllocatorTuning.h"
#include "upgrader/frmDownloadUpgrade.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <cstdio>

int main(int argc, char **argv)
{
    RestartWithTunedAllocator(argv); // as the upgrade downloader starts
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    SetUpgradePublicKey(QByteArray::fromHex(argv[2]));
    frmDownloadUpgrade window({QString::fromLocal8Bit(argv[1]), 30720}, QString::fromLocal8Bit(argv[3]));
    int code = 1;
    QElapsedTimer transfer;
    QObject::connect(&window, &frmDownloadUpgrade::transferFinished, &app, [&](qint64 bytes) {
        std::fprintf(stderr, "transfer: %lld bytes in %lld ms\n", static_cast<long long>(bytes),
                     static_cast<long long>(transfer.elapsed()));
    });
    QObject::connect(&window, &frmDownloadUpgrade::finished, &app, [&](bool replaced) {
        code = replaced ? 0 : 1;
        QCoreApplication::quit();
    });
    transfer.start();
    window.StartDownload();
    app.exec();
    return code;
}
