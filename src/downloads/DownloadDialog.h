// What the views do with a file they cannot show: a small dialog with the file's name,
// size, progress, speed and time left that lets the user open it with the desktop's
// handler, save it, pause and resume it, retry it after a failure, or cancel. The file is
// received into a private folder and only moved under the chosen name once complete, so a
// failed or cancelled download leaves nothing there.
//
// One dialog per download the user asked for: when the engine picks an interrupted
// transfer up again it announces the same download once more, and that announcement is
// taken into the dialog already open.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTemporaryDir;
class QTimer;
class QWebEngineDownloadRequest;
class QWebEngineProfile;

class DownloadDialog : public QDialog {
    Q_OBJECT
public:
    DownloadDialog(QWebEngineDownloadRequest *download, QWidget *parent = nullptr);
    ~DownloadDialog() override;

    // Asks where to save; empty for no choice. Tests put their own answer here.
    static std::function<QString(QWidget *parent, const QString &suggestedPath)> chooseSavePath;
    // Opens a finished file with the desktop's handler.
    static std::function<void(const QString &path)> openWithDesktop;
    // Shows a finished file in the desktop's file manager.
    static std::function<void(const QString &path)> showInFolder;
    // How long a transfer may go without a byte before the dialog says so.
    static int StallTimeoutMs;

    // Takes the engine's new announcement of this dialog's download (after a resume).
    void adopt(QWebEngineDownloadRequest *download);
    quint32 downloadId() const { return m_id; }
    QUrl url() const { return m_url; }
    // The name the file is offered under (the engine's suggestion when it first asked).
    QString fileName() const { return m_name; }
    bool isFinished() const { return m_done; }

    QLabel *lblFile = nullptr;
    QLabel *lblSize = nullptr;
    QLabel *lblSpeed = nullptr;
    QLabel *lblStatus = nullptr;
    QProgressBar *progress = nullptr;
    QPushButton *cmdOpen = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdPause = nullptr;
    QPushButton *cmdRetry = nullptr;
    QPushButton *cmdOpenFolder = nullptr;
    QPushButton *cmdCancel = nullptr;

signals:
    void saved(const QString &path);
    void failed(const QString &reason);
    void stalled();
    // Asks for the address to be fetched again from its start; the new download is
    // brought to this dialog.
    void restartRequested(const QUrl &url);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Choice { None, Open, Save };
    void connectDownload();
    void updateProgress();
    void updateSpeed();
    void onStateChanged();
    void checkStall();
    void finishIfReady();
    void showFailure(const QString &text);
    void retry();
    void togglePause();
    void cancelDownload();
    QString receivedFile() const;

    QPointer<QWebEngineDownloadRequest> m_download;
    std::unique_ptr<QTemporaryDir> m_folder;
    quint32 m_id = 0;
    QUrl m_url;
    QString m_name;
    Choice m_choice = Choice::None;
    QString m_target;
    QString m_finishedPath;
    bool m_done = false;
    bool m_failed = false;
    bool m_stalled = false;
    QTimer *m_watch = nullptr;
    QElapsedTimer m_clock;
    qint64 m_lastProgressAt = 0;
    qint64 m_lastBytes = -1;
    qint64 m_lastSpeedAt = -1;
    std::deque<std::pair<qint64, qint64>> m_samples; // (ms, bytes) of the last seconds
};

// Every download of the given profile goes through a DownloadDialog. A download that no
// dialog and no allowance claims is first put to admit(), which may queue it instead
// (returning false cancels it).
void InstallDownloadHandler(QWebEngineProfile *profile,
                            std::function<bool(QWebEngineDownloadRequest *)> admit = {});

// The user asked for this address to be downloaded now ("Download Now", the download
// manager's commands): its download, arriving within a minute, is not put to admit().
void AllowDownloadOf(const QUrl &url);

// The dialog open for a download id, if any (tests and the engine's re-announcements).
DownloadDialog *DialogForDownload(quint32 id);
