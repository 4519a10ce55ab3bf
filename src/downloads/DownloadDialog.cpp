#include "DownloadDialog.h"

#include "core/modDefenitions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

std::function<QString(QWidget *, const QString &)> DownloadDialog::chooseSavePath =
    [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), suggested);
    };

std::function<void(const QString &)> DownloadDialog::openWithDesktop = [](const QString &path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
};

std::function<void(const QString &)> DownloadDialog::showInFolder = [](const QString &path) {
    // A file manager that speaks the freedesktop interface opens the folder with the file
    // selected; otherwise the desktop opens the folder.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                           QStringLiteral("/org/freedesktop/FileManager1"),
                                                           QStringLiteral("org.freedesktop.FileManager1"),
                                                           QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        if (bus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage)
            return;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
};

int DownloadDialog::StallTimeoutMs = 60000;

namespace {
QString sizeText(qint64 bytes)
{
    return bytes < 0 ? QStringLiteral("unknown size") : QLocale::system().formattedDataSize(bytes);
}

QString durationText(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds / 60 % 60);
}

// Why a transfer stopped, in words. The engine names some reasons it has no text for
// (a connection that closed early among them) as if the user had cancelled.
QString failureText(const QWebEngineDownloadRequest *download)
{
    const int reason = download->interruptReason();
    const QString engine = download->interruptReasonString();
    if (reason == 38)
        return QStringLiteral("The connection failed: the server closed it before the whole file arrived.");
    if (reason >= 20 && reason < 30)
        return QStringLiteral("The connection failed: %1.").arg(engine);
    if (reason >= 30 && reason < 40)
        return reason <= QWebEngineDownloadRequest::ServerUnreachable
            ? QStringLiteral("The server refused the file: %1.").arg(engine)
            : QStringLiteral("The connection failed (error %1).").arg(reason);
    if (reason > 0 && reason < 20)
        return QStringLiteral("The file could not be written: %1.").arg(engine);
    return QStringLiteral("The download stopped (error %1).").arg(reason);
}

// Moves a finished file over to its place; across file systems it is copied first.
bool moveInto(const QString &from, const QString &to)
{
    if (QFile::exists(to) && !QFile::remove(to))
        return false;
    if (QFile::rename(from, to))
        return true;
    const QString partial = to + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(from, partial))
        return false;
    if (!QFile::rename(partial, to)) {
        QFile::remove(partial);
        return false;
    }
    QFile::remove(from);
    return true;
}

// The open dialogs by download id, and restarts waiting for their new download by address.
QHash<quint32, QPointer<DownloadDialog>> &dialogsById()
{
    static QHash<quint32, QPointer<DownloadDialog>> dialogs;
    return dialogs;
}

QHash<QUrl, QPointer<DownloadDialog>> &restarts()
{
    static QHash<QUrl, QPointer<DownloadDialog>> waiting;
    return waiting;
}

QHash<QUrl, qint64> &allowances()
{
    static QHash<QUrl, qint64> allowed;
    return allowed;
}

bool takeAllowance(const QUrl &url)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto &allowed = allowances();
    for (auto it = allowed.begin(); it != allowed.end();)
        it = it.value() < now ? allowed.erase(it) : std::next(it);
    return allowed.remove(url.adjusted(QUrl::NormalizePathSegments)) > 0;
}

// A page of its own for fetching an address again when its first page has gone.
QWebEnginePage *restartPage(QWebEngineProfile *profile)
{
    static QPointer<QWebEnginePage> page;
    if (!page)
        page = new QWebEnginePage(profile, profile);
    return page;
}
}

void AllowDownloadOf(const QUrl &url)
{
    allowances().insert(url.adjusted(QUrl::NormalizePathSegments), QDateTime::currentMSecsSinceEpoch() + 60000);
}

DownloadDialog *DialogForDownload(quint32 id)
{
    return dialogsById().value(id);
}

DownloadDialog::DownloadDialog(QWebEngineDownloadRequest *download, QWidget *parent)
    : QDialog(parent)
    , m_download(download)
    , m_folder(std::make_unique<QTemporaryDir>(
          QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/download-XXXXXX")))
    , m_id(download->id())
    , m_url(download->url())
{
    setObjectName(QStringLiteral("downloadDialog"));
    setWindowTitle(QStringLiteral("File Download"));
    setAttribute(Qt::WA_DeleteOnClose);
    dialogsById().insert(m_id, this);

    // Only a plain name is shown and offered; a suggestion is never a path.
    m_name = QFileInfo(download->suggestedFileName().isEmpty() ? download->downloadFileName()
                                                               : download->suggestedFileName())
                 .fileName();
    if (m_name.isEmpty())
        m_name = QStringLiteral("download");
    lblFile = new QLabel(QStringLiteral("File: %1\nFrom: %2").arg(m_name, download->url().host()), this);
    lblFile->setTextFormat(Qt::PlainText);
    lblSize = new QLabel(this);
    lblSpeed = new QLabel(this);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setWordWrap(true);
    progress = new QProgressBar(this);
    cmdOpen = new QPushButton(QStringLiteral("&Open"), this);
    cmdSave = new QPushButton(QStringLiteral("&Save..."), this);
    cmdPause = new QPushButton(QStringLiteral("&Pause"), this);
    cmdRetry = new QPushButton(QStringLiteral("&Retry"), this);
    cmdOpenFolder = new QPushButton(QStringLiteral("Open &Folder"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdRetry->hide();
    cmdOpenFolder->hide();
    auto *column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("What would you like to do with this file?"), this));
    column->addWidget(lblFile);
    column->addWidget(lblSize);
    column->addWidget(lblSpeed);
    column->addWidget(progress);
    column->addWidget(lblStatus);
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : {cmdOpen, cmdSave, cmdPause, cmdRetry, cmdOpenFolder, cmdCancel})
        row->addWidget(button);
    column->addLayout(row);
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);

    connect(cmdOpen, &QPushButton::clicked, this, [this] {
        if (!m_finishedPath.isEmpty()) { // saved: open what was saved
            openWithDesktop(m_finishedPath);
            return;
        }
        m_choice = Choice::Open;
        cmdOpen->setEnabled(false);
        cmdSave->setEnabled(false);
        finishIfReady();
    });
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        const QString path = chooseSavePath(this, QDir(State().DefaultSaveDirectory).filePath(m_name));
        if (path.isEmpty())
            return;
        m_choice = Choice::Save;
        m_target = path;
        cmdOpen->setEnabled(false);
        cmdSave->setEnabled(false);
        finishIfReady();
    });
    connect(cmdPause, &QPushButton::clicked, this, &DownloadDialog::togglePause);
    connect(cmdRetry, &QPushButton::clicked, this, &DownloadDialog::retry);
    connect(cmdOpenFolder, &QPushButton::clicked, this, [this] { showInFolder(m_finishedPath); });
    connect(cmdCancel, &QPushButton::clicked, this, &DownloadDialog::close);

    m_watch = new QTimer(this);
    m_watch->setInterval(std::max(100, std::min(1000, StallTimeoutMs / 4)));
    connect(m_watch, &QTimer::timeout, this, &DownloadDialog::checkStall);
    m_watch->start();
    m_clock.start();

    connectDownload();
    updateProgress();
}

DownloadDialog::~DownloadDialog()
{
    auto &dialogs = dialogsById();
    if (dialogs.value(m_id) == this || dialogs.value(m_id).isNull())
        dialogs.remove(m_id);
}

void DownloadDialog::connectDownload()
{
    QWebEngineDownloadRequest *download = m_download;
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, &DownloadDialog::updateProgress);
    connect(download, &QWebEngineDownloadRequest::totalBytesChanged, this, &DownloadDialog::updateProgress);
    connect(download, &QWebEngineDownloadRequest::stateChanged, this, &DownloadDialog::onStateChanged);
    connect(download, &QWebEngineDownloadRequest::isPausedChanged, this, [this] {
        const bool paused = m_download && m_download->isPaused();
        cmdPause->setText(paused ? QStringLiteral("&Resume") : QStringLiteral("&Pause"));
        if (!m_failed)
            lblStatus->setText(paused ? QStringLiteral("Paused.") : QString());
        m_lastProgressAt = m_clock.elapsed();
        m_samples.clear();
    });
    // The file arrives in our private folder while the user decides.
    download->setDownloadDirectory(m_folder->path());
    download->setDownloadFileName(QStringLiteral("download"));
    download->accept();
}

void DownloadDialog::adopt(QWebEngineDownloadRequest *download)
{
    if (m_download && m_download != download)
        m_download->disconnect(this);
    m_download = download;
    m_id = download->id();
    dialogsById().insert(m_id, this);
    connectDownload();
    if (m_failed || m_stalled) {
        m_failed = m_stalled = false;
        lblStatus->clear();
        cmdRetry->hide();
        cmdPause->setEnabled(true);
    }
    m_lastProgressAt = m_clock.elapsed();
}

QString DownloadDialog::receivedFile() const
{
    return m_folder->filePath(QStringLiteral("download"));
}

void DownloadDialog::updateProgress()
{
    if (!m_download || m_done)
        return;
    const qint64 total = m_download->totalBytes();
    const qint64 received = m_download->receivedBytes();
    if (received != m_lastBytes) {
        m_lastBytes = received;
        m_lastProgressAt = m_clock.elapsed();
        if (m_stalled) {
            m_stalled = false;
            lblStatus->clear();
            cmdRetry->hide();
        }
    }
    progress->setRange(0, total > 0 ? 1000 : 0);
    if (total > 0)
        progress->setValue(int(received * 1000 / total));
    lblSize->setText(QStringLiteral("%1 of %2").arg(sizeText(received), sizeText(total)));
    updateSpeed();
}

void DownloadDialog::updateSpeed()
{
    // The speed over the last three seconds, written at most four times a second.
    const qint64 now = m_clock.elapsed();
    m_samples.emplace_back(now, m_download->receivedBytes());
    while (m_samples.size() > 2 && now - m_samples.front().first > 3000)
        m_samples.pop_front();
    if (m_lastSpeedAt >= 0 && now - m_lastSpeedAt < 250)
        return;
    m_lastSpeedAt = now;
    const qint64 span = now - m_samples.front().first;
    if (span < 200 || m_download->isPaused()) {
        lblSpeed->clear();
        return;
    }
    const double perSecond = double(m_samples.back().second - m_samples.front().second) * 1000.0 / double(span);
    QString text = QStringLiteral("%1/s").arg(sizeText(qint64(perSecond)));
    const qint64 total = m_download->totalBytes();
    if (total > 0 && perSecond > 0)
        text += QStringLiteral(", %1 left").arg(
            durationText(qint64((total - m_download->receivedBytes()) / perSecond + 0.5)));
    lblSpeed->setText(text);
}

void DownloadDialog::checkStall()
{
    if (!m_download || m_done || m_failed || m_stalled || m_download->isPaused()
        || m_download->state() != QWebEngineDownloadRequest::DownloadInProgress)
        return;
    updateSpeed(); // also when the engine reports seldom
    if (m_download->receivedBytes() != m_lastBytes)
        updateProgress();
    if (m_clock.elapsed() - m_lastProgressAt < StallTimeoutMs)
        return;
    m_stalled = true;
    lblSpeed->clear();
    lblStatus->setText(QStringLiteral("No data has arrived for %1. Retry to fetch the file again.")
                           .arg(durationText(StallTimeoutMs / 1000)));
    cmdRetry->show();
    emit stalled();
}

void DownloadDialog::onStateChanged()
{
    if (!m_download || m_done)
        return;
    switch (m_download->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        progress->setRange(0, 1);
        progress->setValue(1);
        lblSpeed->clear();
        cmdPause->setEnabled(false);
        lblStatus->setText(m_choice == Choice::None ? QStringLiteral("The download is complete. Open or save it.")
                                                    : QString());
        finishIfReady();
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        showFailure(failureText(m_download));
        break;
    case QWebEngineDownloadRequest::DownloadCancelled:
        QFile::remove(receivedFile());
        break;
    default:
        break;
    }
}

void DownloadDialog::showFailure(const QString &text)
{
    m_failed = true;
    lblSpeed->clear();
    lblStatus->setText(text);
    cmdRetry->show();
    cmdPause->setEnabled(false);
    emit failed(text);
}

void DownloadDialog::retry()
{
    if (m_done || !m_download)
        return;
    m_lastProgressAt = m_clock.elapsed();
    m_samples.clear();
    if (m_download->state() == QWebEngineDownloadRequest::DownloadInterrupted) {
        // The engine goes on where the server lets it, from the start otherwise.
        lblStatus->setText(QStringLiteral("Trying again..."));
        cmdRetry->hide();
        m_failed = false;
        cmdPause->setEnabled(true);
        m_download->resume();
        return;
    }
    // A transfer that hangs is dropped and fetched again from the start.
    lblStatus->setText(QStringLiteral("Trying again..."));
    cmdRetry->hide();
    m_stalled = false;
    m_download->disconnect(this);
    m_download->cancel();
    QFile::remove(receivedFile());
    restarts().insert(m_url, this);
    emit restartRequested(m_url);
}

void DownloadDialog::togglePause()
{
    if (!m_download || m_download->state() != QWebEngineDownloadRequest::DownloadInProgress)
        return;
    if (m_download->isPaused())
        m_download->resume();
    else
        m_download->pause();
}

void DownloadDialog::finishIfReady()
{
    if (m_done || !m_download || m_download->state() != QWebEngineDownloadRequest::DownloadCompleted
        || m_choice == Choice::None)
        return;
    m_done = true;
    m_watch->stop();
    cmdPause->setEnabled(false);
    if (m_choice == Choice::Save) {
        if (!moveInto(receivedFile(), m_target)) {
            const QString text = QStringLiteral("The file could not be saved as %1.").arg(m_target);
            lblStatus->setText(text);
            emit failed(text);
            cmdCancel->setText(QStringLiteral("Close"));
            return;
        }
        // Saved: the dialog stays to open the file or its folder.
        m_finishedPath = m_target;
        lblStatus->setText(QStringLiteral("Saved as %1").arg(m_target));
        cmdOpen->setEnabled(true);
        cmdSave->hide();
        cmdPause->hide();
        cmdOpenFolder->show();
        cmdCancel->setText(QStringLiteral("Close"));
        emit saved(m_target);
        return;
    }
    // Kept where the desktop's handler can read it after we are gone.
    const QString keep = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/opened");
    QDir().mkpath(keep);
    const QString path = QDir(keep).filePath(m_name);
    if (moveInto(receivedFile(), path))
        openWithDesktop(path);
    close();
}

void DownloadDialog::cancelDownload()
{
    if (m_download && (m_download->state() == QWebEngineDownloadRequest::DownloadInProgress
                       || m_download->state() == QWebEngineDownloadRequest::DownloadInterrupted))
        m_download->cancel();
    QFile::remove(receivedFile());
}

void DownloadDialog::closeEvent(QCloseEvent *event)
{
    if (!m_done)
        cancelDownload();
    restarts().remove(m_url);
    QDialog::closeEvent(event);
}

void InstallDownloadHandler(QWebEngineProfile *profile, std::function<bool(QWebEngineDownloadRequest *)> admit)
{
    if (profile->property("downloadHandler").toBool())
        return;
    profile->setProperty("downloadHandler", true);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [profile, admit](QWebEngineDownloadRequest *download) {
                         // The engine picking up an interrupted transfer: the same dialog.
                         if (DownloadDialog *open = DialogForDownload(download->id())) {
                             open->adopt(download);
                             return;
                         }
                         // A transfer fetched again from its start after it hung.
                         if (QPointer<DownloadDialog> waiting = restarts().take(download->url())) {
                             waiting->adopt(download);
                             return;
                         }
                         if (!takeAllowance(download->url()) && admit && !admit(download)) {
                             download->cancel();
                             return;
                         }
                         auto *dialog = new DownloadDialog(download, QApplication::activeWindow());
                         QObject::connect(dialog, &DownloadDialog::restartRequested, profile, [profile](const QUrl &url) {
                             restartPage(profile)->download(url);
                         });
                         dialog->show();
                     });
}
