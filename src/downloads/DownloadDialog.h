// What the views do with a file they cannot show: a small dialog with the file's name,
// size and progress that lets the user open it with the desktop's handler, save it, or
// cancel. The file is received into a private folder and only moved under the chosen
// name once complete, so a failed or cancelled download leaves nothing there.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTemporaryDir;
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

    QLabel *lblFile = nullptr;
    QLabel *lblSize = nullptr;
    QProgressBar *progress = nullptr;
    QPushButton *cmdOpen = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdCancel = nullptr;

signals:
    void saved(const QString &path);
    void failed(const QString &reason);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Choice { None, Open, Save };
    void updateProgress();
    void onStateChanged();
    void finishIfReady();
    void cancelDownload();
    QString receivedFile() const;

    QPointer<QWebEngineDownloadRequest> m_download;
    std::unique_ptr<QTemporaryDir> m_folder;
    Choice m_choice = Choice::None;
    QString m_target;
    bool m_done = false;
};

// Every download of the given profile goes through a DownloadDialog.
void InstallDownloadHandler(QWebEngineProfile *profile);
