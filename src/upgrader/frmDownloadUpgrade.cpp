#include "frmDownloadUpgrade.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

int frmDownloadUpgrade::RequestTimeoutMs = 60000;

frmDownloadUpgrade::frmDownloadUpgrade(const UpgradeArguments &arguments, const QString &targetProgramPath, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_arguments(arguments)
    , TargetProgramPath(targetProgramPath)
    , m_network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("frmDownloadUpgrade"));
    setWindowTitle(QStringLiteral("Download Kestrova Vantorell Upgrade"));
    setFixedSize(312, 139); // 4680 x 2085 twips
    Label1 = new QLabel(QStringLiteral("Click on the 'Download' button bellow to download the upgrade for the Kestrova Vantorell."), this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    Label2 = new QLabel(this);
    Label2->setAlignment(Qt::AlignRight);
    btnStartDL = new QPushButton(QStringLiteral("Download!"), this);
    cmdLaunch = new QPushButton(QStringLiteral("Launch Kestrova Vantorell"), this);
    cmdLaunch->hide();
    auto *column = new QVBoxLayout(this);
    column->addWidget(Label1);
    column->addWidget(ProgressBar1);
    column->addWidget(Label2);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnStartDL);
    row->addWidget(cmdLaunch);
    row->addStretch();
    column->addLayout(row);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    connect(btnStartDL, &QPushButton::clicked, this, &frmDownloadUpgrade::StartDownload);
    connect(cmdLaunch, &QPushButton::clicked, this, &frmDownloadUpgrade::Launch);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmDownloadUpgrade::displayTick);
    Timer1->start();
    displayTick();
}

void frmDownloadUpgrade::displayTick()
{
    const qint64 now = QTime::currentTime().msecsSinceStartOfDay();
    const double rate = m_rate.tick(DownloadBuffer.size(), now);
    Label2->setText(RateLine(DownloadBuffer.size(), m_arguments.sizeKb, rate));
}

void frmDownloadUpgrade::StartDownload()
{
    if (m_busy)
        return; // one transfer at a time
    m_busy = true;
    btnStartDL->setEnabled(false);
    ProgressBar1->setRange(0, qMax<int>(1, m_arguments.sizeKb));
    ProgressBar1->setValue(0);
    DownloadBuffer.clear();
    Label1->setText(QStringLiteral("Establishing connection..."));
    QNetworkRequest request{QUrl(m_arguments.url)};
    request.setTransferTimeout(RequestTimeoutMs);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        Label1->setText(QStringLiteral("Downloading %1...").arg(m_reply->url().toString()));
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &frmDownloadUpgrade::readChunks);
    connect(m_reply, &QNetworkReply::finished, this, &frmDownloadUpgrade::onBodyFinished);
}

void frmDownloadUpgrade::readChunks()
{
    if (!m_reply)
        return;
    // At most 256 bytes at a time, into a buffer that grows once to the announced size.
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && DownloadBuffer.capacity() < announced.toLongLong() && announced.toLongLong() < (qint64(1) << 31))
        DownloadBuffer.reserve(announced.toLongLong());
    char chunk[256];
    qint64 got;
    while ((got = m_reply->read(chunk, sizeof chunk)) > 0)
        DownloadBuffer.append(chunk, got);
    ProgressBar1->setValue(qMin<int>(int((DownloadBuffer.size() + 512) / 1024), ProgressBar1->maximum()));
}

void frmDownloadUpgrade::fail(const QString &why)
{
    Label1->setText(why);
    DownloadBuffer.clear();
    btnStartDL->setEnabled(true);
    m_busy = false;
    emit finished(false);
}

void frmDownloadUpgrade::onBodyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    readChunks();
    reply->deleteLater();
    emit transferFinished(DownloadBuffer.size());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        fail(QStringLiteral("The download failed: %1").arg(reply->errorString()));
        return;
    }
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != DownloadBuffer.size()) {
        fail(QStringLiteral("The download was incomplete: %1 of %2 bytes arrived.")
                 .arg(DownloadBuffer.size())
                 .arg(announced.toLongLong()));
        return;
    }
    // The signature lies beside the download.
    QNetworkRequest request{QUrl(m_arguments.url + QStringLiteral(".sig"))};
    request.setTransferTimeout(RequestTimeoutMs);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &frmDownloadUpgrade::onSignatureFinished);
}

void frmDownloadUpgrade::onSignatureFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    reply->deleteLater();
    const QByteArray signature = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        fail(QStringLiteral("The download's signature could not be fetched; the program was not changed."));
        return;
    }
    if (!VerifySignature(DownloadBuffer, signature, UpgradePublicKey())) {
        fail(QStringLiteral("The download is not signed by Kestrova; the program was not changed."));
        return;
    }
    if (const std::optional<QString> failure = ReplaceProgramFile(TargetProgramPath, DownloadBuffer)) {
        fail(*failure);
        return;
    }
    Label1->setText(QStringLiteral("Download complete."));
    btnStartDL->hide();
    cmdLaunch->show();
    DownloadBuffer.clear();
    m_busy = false;
    emit finished(true);
}

void frmDownloadUpgrade::Launch()
{
    // Only the file that was verified and written, as a program of its own, no shell.
    QProcess::startDetached(TargetProgramPath, {});
    close();
}

void frmDownloadUpgrade::closeEvent(QCloseEvent *event)
{
    if (m_reply)
        m_reply->abort();
    QDialog::closeEvent(event);
}
