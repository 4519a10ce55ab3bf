// A browser window: the page view with its toolbar, the tool tabs and the banner strip.
#pragma once

#include <QMainWindow>

class DownloadListView;
class HtmlView;
class QLineEdit;
class QStatusBar;
class QTabWidget;
class QToolButton;

class frmTabs : public QMainWindow {
    Q_OBJECT
public:
    // Runs the opening sequence: layout, blank views, the start address.
    explicit frmTabs(QWidget *parent = nullptr);
    ~frmTabs() override;

    void GoToAddress();
    void GoToMakerSite();

    // Saves the settings and the first window's download list, then unloads this window.
    void CloseBrowserWindow();

    static bool FormLoadedByName(const QString &name);
    static void UnloadApplication();

    // Controls other parts of the program reach.
    QWidget *frmToolBar = nullptr;
    QLineEdit *txtURL = nullptr;
    QToolButton *picGo = nullptr;
    QTabWidget *TB = nullptr;
    QStatusBar *SB = nullptr;
    HtmlView *WB = nullptr;
    HtmlView *WB2 = nullptr;
    HtmlView *WBBanner = nullptr;
    QWidget *frmBanner = nullptr;
    DownloadListView *lstDownloadList = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QWidget *buildWebBrowserTab();
    void connectViewEvents();
    void InitBrowserWindow();
    void applyLaunchPlacement();
    void recordWindowPosition();
    void closingSteps();

    bool m_unloading = false;
};
