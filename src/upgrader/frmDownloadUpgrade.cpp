#include "frmDownloadUpgrade.h"

#include <climits>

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
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        stopWith(QStringLiteral("The download was too slow (under %1 KB/s) and was stopped; the program was not changed.")
                     .arg(TransferLimits::FloorKbPerSecond));
    });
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
    // Room for the size the version page gave (at most 32 MB), never for what a server
    // announces: the buffer then grows once at most.
    DownloadBuffer.reserve(qint64(m_arguments.sizeKb) * 1024 + 4096);
    m_statement.clear();
    m_signature.clear();
    m_stopReason.clear();
    Label1->setText(QStringLiteral("Establishing connection..."));
    // However the server paces it, the whole transfer ends in a time the size allows.
    m_deadline->start(int(qMin<qint64>(TransferLimits::deadlineMs(m_arguments.sizeKb), INT_MAX)));
    fetch(Body);
}

QByteArray &frmDownloadUpgrade::bufferOf(Stage stage)
{
    return stage == Body ? DownloadBuffer : stage == Statement ? m_statement : m_signature;
}

qint64 frmDownloadUpgrade::limitOf(Stage stage) const
{
    return stage == Body ? TransferLimits::maxBodyBytes(m_arguments.sizeKb)
        : stage == Statement ? MaxStatementBytes
                             : SignatureBytes;
}

void frmDownloadUpgrade::fetch(Stage stage)
{
    m_stage = stage;
    static const char *const suffixes[] = {"", ".statement", ".sig"};
    QNetworkRequest request{QUrl(m_arguments.url + QLatin1String(suffixes[stage]))};
    request.setTransferTimeout(RequestTimeoutMs);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        // Nothing is reserved from what the server announces; a length beyond the limit
        // ends the transfer before any of it is read.
        const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > limitOf(m_stage)) {
            stopWith(m_stage == Body
                         ? QStringLiteral("The server announced %1 bytes, more than the upgrade's %2 KB; the download was stopped.")
                               .arg(announced.toLongLong())
                               .arg(m_arguments.sizeKb)
                         : QStringLiteral("The download's signature is too large; the program was not changed."));
            return;
        }
        if (m_stage == Body)
            Label1->setText(QStringLiteral("Downloading %1...").arg(DisplayedAddress(m_reply->url().toString())));
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &frmDownloadUpgrade::readChunks);
    connect(m_reply, &QNetworkReply::finished, this, &frmDownloadUpgrade::onFetchFinished);
}

void frmDownloadUpgrade::readChunks()
{
    if (!m_reply || !m_stopReason.isEmpty())
        return;
    QByteArray &buffer = bufferOf(m_stage);
    const qint64 limit = limitOf(m_stage);
    char chunk[256];
    qint64 got;
    while ((got = m_reply->read(chunk, sizeof chunk)) > 0) {
        if (buffer.size() + got > limit) {
            stopWith(m_stage == Body
                         ? QStringLiteral("The server sent more than the upgrade's %1 KB; the download was stopped.")
                               .arg(m_arguments.sizeKb)
                         : QStringLiteral("The download's signature is too large; the program was not changed."));
            return;
        }
        buffer.append(chunk, got);
    }
    if (m_stage == Body)
        ProgressBar1->setValue(qMin<int>(int((DownloadBuffer.size() + 512) / 1024), ProgressBar1->maximum()));
}

void frmDownloadUpgrade::stopWith(const QString &why)
{
    if (!m_stopReason.isEmpty())
        return;
    m_stopReason = why;
    if (m_reply)
        m_reply->abort(); // finished() follows and reports the reason
}

void frmDownloadUpgrade::fail(const QString &why)
{
    m_deadline->stop();
    Label1->setText(why);
    DownloadBuffer.clear();
    m_statement.clear();
    m_signature.clear();
    btnStartDL->setEnabled(true);
    m_busy = false;
    emit finished(false);
}

void frmDownloadUpgrade::onFetchFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || reply != sender())
        return;
    readChunks();
    reply->deleteLater();
    m_reply = nullptr;
    if (m_stage == Body)
        emit transferFinished(DownloadBuffer.size());
    if (!m_stopReason.isEmpty()) {
        fail(m_stopReason);
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        if (m_stage != Body)
            fail(QStringLiteral("The download's signature could not be fetched; the program was not changed."));
        else if (reply->error() == QNetworkReply::OperationCanceledError) // only the idle timer cancels unasked
            fail(QStringLiteral("The download timed out: the server sent nothing for %1 seconds.").arg(RequestTimeoutMs / 1000.0));
        else
            fail(QStringLiteral("The download failed: %1").arg(reply->errorString()));
        return;
    }
    if (m_stage == Body) {
        finishBody(reply->header(QNetworkRequest::ContentLengthHeader));
    } else if (m_stage == Statement) {
        fetch(Signature);
    } else {
        finishSignature();
    }
}

void frmDownloadUpgrade::finishBody(const QVariant &announced)
{
    if ((announced.isValid() && announced.toLongLong() != DownloadBuffer.size())
        || TransferLimits::looksIncomplete(DownloadBuffer.size(), m_arguments.sizeKb)) {
        fail(QStringLiteral("The download was incomplete: %1 bytes of about %2 KB arrived.")
                 .arg(DownloadBuffer.size())
                 .arg(m_arguments.sizeKb));
        return;
    }
    fetch(Statement);
}

void frmDownloadUpgrade::finishSignature()
{
    if (const std::optional<QString> refused = CheckRelease(DownloadBuffer, m_statement, m_signature, UpgradePublicKey())) {
        fail(*refused);
        return;
    }
    if (const std::optional<QString> failure = ReplaceProgramFile(TargetProgramPath, DownloadBuffer)) {
        fail(*failure);
        return;
    }
    m_deadline->stop();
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
    m_stopReason = QStringLiteral("The download was canceled.");
    if (m_reply)
        m_reply->abort();
    QDialog::closeEvent(event);
}
