#include "DownloadDialog.h"

#include "core/MessageBox.h"
#include "core/modDefenitions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

std::function<QString(QWidget *, const QString &)> DownloadDialog::chooseSavePath =
    [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), suggested);
    };

std::function<void(const QString &)> DownloadDialog::openWithDesktop = [](const QString &path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
};

namespace {
QString sizeText(qint64 bytes)
{
    return bytes < 0 ? QStringLiteral("unknown size") : QLocale::system().formattedDataSize(bytes);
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
}

DownloadDialog::DownloadDialog(QWebEngineDownloadRequest *download, QWidget *parent)
    : QDialog(parent)
    , m_download(download)
    , m_folder(std::make_unique<QTemporaryDir>(
          QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/download-XXXXXX")))
{
    setObjectName(QStringLiteral("downloadDialog"));
    setWindowTitle(QStringLiteral("File Download"));
    setAttribute(Qt::WA_DeleteOnClose);

    const QString name = download->suggestedFileName().isEmpty() ? download->downloadFileName()
                                                                 : download->suggestedFileName();
    lblFile = new QLabel(QStringLiteral("File: %1\nFrom: %2").arg(name, download->url().host()), this);
    lblSize = new QLabel(this);
    progress = new QProgressBar(this);
    cmdOpen = new QPushButton(QStringLiteral("&Open"), this);
    cmdSave = new QPushButton(QStringLiteral("&Save..."), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("What would you like to do with this file?"), this));
    column->addWidget(lblFile);
    column->addWidget(lblSize);
    column->addWidget(progress);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdOpen);
    row->addWidget(cmdSave);
    row->addWidget(cmdCancel);
    column->addLayout(row);

    connect(cmdOpen, &QPushButton::clicked, this, [this] {
        m_choice = Choice::Open;
        cmdOpen->setEnabled(false);
        cmdSave->setEnabled(false);
        finishIfReady();
    });
    connect(cmdSave, &QPushButton::clicked, this, [this, name] {
        const QString path = chooseSavePath(this, QDir(State().DefaultSaveDirectory).filePath(name));
        if (path.isEmpty())
            return;
        m_choice = Choice::Save;
        m_target = path;
        cmdOpen->setEnabled(false);
        cmdSave->setEnabled(false);
        finishIfReady();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &DownloadDialog::close);

    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, &DownloadDialog::updateProgress);
    connect(download, &QWebEngineDownloadRequest::totalBytesChanged, this, &DownloadDialog::updateProgress);
    connect(download, &QWebEngineDownloadRequest::stateChanged, this, &DownloadDialog::onStateChanged);

    // The file arrives in our private folder while the user decides.
    download->setDownloadDirectory(m_folder->path());
    download->setDownloadFileName(QStringLiteral("download"));
    download->accept();
    updateProgress();
}

DownloadDialog::~DownloadDialog() = default;

QString DownloadDialog::receivedFile() const
{
    return m_folder->filePath(QStringLiteral("download"));
}

void DownloadDialog::updateProgress()
{
    if (!m_download)
        return;
    const qint64 total = m_download->totalBytes();
    const qint64 received = m_download->receivedBytes();
    progress->setRange(0, total > 0 ? 1000 : 0);
    if (total > 0)
        progress->setValue(int(received * 1000 / total));
    lblSize->setText(QStringLiteral("%1 of %2").arg(sizeText(received), sizeText(total)));
}

void DownloadDialog::onStateChanged()
{
    if (!m_download)
        return;
    switch (m_download->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        progress->setRange(0, 1);
        progress->setValue(1);
        finishIfReady();
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted: {
        const QString reason = m_download->interruptReasonString();
        QFile::remove(receivedFile());
        m_done = true;
        emit failed(reason);
        ShowMessage(this, QStringLiteral("The file could not be downloaded.\n%1").arg(reason),
                    QStringLiteral("File Download"), QMessageBox::Ok, QMessageBox::Warning);
        close();
        break;
    }
    case QWebEngineDownloadRequest::DownloadCancelled:
        QFile::remove(receivedFile());
        break;
    default:
        break;
    }
}

void DownloadDialog::finishIfReady()
{
    if (m_done || !m_download || m_download->state() != QWebEngineDownloadRequest::DownloadCompleted
        || m_choice == Choice::None)
        return;
    m_done = true;
    if (m_choice == Choice::Save) {
        if (!moveInto(receivedFile(), m_target)) {
            emit failed(QStringLiteral("cannot write"));
            ShowMessage(this, QStringLiteral("The file could not be saved as %1.").arg(m_target),
                        QStringLiteral("File Download"), QMessageBox::Ok, QMessageBox::Warning);
        } else {
            emit saved(m_target);
        }
    } else {
        // Kept where the desktop's handler can read it after we are gone.
        const QString keep = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/opened");
        QDir().mkpath(keep);
        const QString path = QDir(keep).filePath(m_download->suggestedFileName().isEmpty()
                                                     ? QStringLiteral("download")
                                                     : QFileInfo(m_download->suggestedFileName()).fileName());
        if (moveInto(receivedFile(), path))
            openWithDesktop(path);
    }
    close();
}

void DownloadDialog::cancelDownload()
{
    if (m_download && m_download->state() == QWebEngineDownloadRequest::DownloadInProgress)
        m_download->cancel();
    QFile::remove(receivedFile());
}

void DownloadDialog::closeEvent(QCloseEvent *event)
{
    if (!m_done)
        cancelDownload();
    QDialog::closeEvent(event);
}

void InstallDownloadHandler(QWebEngineProfile *profile)
{
    if (profile->property("downloadHandler").toBool())
        return;
    profile->setProperty("downloadHandler", true);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest *download) {
                         auto *dialog = new DownloadDialog(download, QApplication::activeWindow());
                         dialog->show();
                     });
}
