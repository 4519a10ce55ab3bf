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
    // The release, then its statement, then the statement's signature.
    enum Stage { Body, Statement, Signature };
    void fetch(Stage stage);
    QByteArray &bufferOf(Stage stage);
    qint64 limitOf(Stage stage) const;
    void readChunks();
    void onFetchFinished();
    void finishBody(const QVariant &announced);
    void finishSignature();
    void stopWith(const QString &why);
    void fail(const QString &why);

    UpgradeArguments m_arguments;
    QString TargetProgramPath;
    QByteArray DownloadBuffer;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    Stage m_stage = Body;
    QByteArray m_statement;
    QByteArray m_signature;
    QString m_stopReason; // why we stopped the transfer ourselves
    QTimer *m_deadline = nullptr;
    RateMeter m_rate;
    bool m_busy = false;
};
