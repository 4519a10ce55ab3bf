// The upgrade downloader's window: fetches the new program file, checks its signature,
// puts it in place of the browser's program file and offers to start it.
#pragma once

#include "UpgradeLogic.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QTimer;

class frmDownloadUpgrade : public QDialog {
    Q_OBJECT
public:
    frmDownloadUpgrade(const UpgradeArguments &arguments, const QString &targetProgramPath, QWidget *parent = nullptr);

    // How long a request may go without data; a minute unless a test says otherwise.
    static int RequestTimeoutMs;

    void StartDownload();
    void Launch();
    void displayTick();

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *btnStartDL = nullptr;
    QPushButton *cmdLaunch = nullptr;
    QTimer *Timer1 = nullptr;

signals:
    void finished(bool replaced);
    // The body has arrived (or the request ended), before any check.
    void transferFinished(qint64 bytes);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void readChunks();
    void onBodyFinished();
    void onSignatureFinished();
    void fail(const QString &why);

    UpgradeArguments m_arguments;
    QString TargetProgramPath;
    QByteArray DownloadBuffer;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    RateMeter m_rate;
    bool m_busy = false;
};
