// Checks the maker's version page and hands a newer release to the upgrade downloader.
#pragma once

#include <QDialog>
#include <functional>

class HtmlView;
class QLabel;
class QProgressBar;
class QPushButton;

class frmCheckForUpdates : public QDialog {
    Q_OBJECT
public:
    explicit frmCheckForUpdates(QWidget *parent = nullptr);

    void CheckForUpdate();
    void UpdateNow();

    QLabel *lblVersion = nullptr;
    QPushButton *cmdCheck = nullptr;
    QPushButton *cmdExit = nullptr;
    QLabel *lblProgress = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *lblUpdate = nullptr;
    QPushButton *cmdUpdate = nullptr;
    HtmlView *WebBrowser1 = nullptr;

    // Starts the upgrade downloader with its two arguments; false when it cannot start.
    static std::function<bool(const QString &program, const QStringList &arguments)> StartProgram;
    // The texts the last page carried, kept for the program's run.
    static QString &FileSize();
    static QString &LocationUrl();

signals:
    void checked();

private:
    void pageArrived();
    void showError();
};
