// A browser window: the page view with its toolbar, the tool tabs and the banner strip.
#pragma once

#include "popups/RequestGate.h"

#include "RefreshCountdown.h"

#include <QMainWindow>
#include <QPixmap>
#include <QVector>
#include <functional>

class DownloadListView;
class PageCommandHelper;
class QAction;
class DownloadManagerTab;
class HtmlView;
class PageSourceTab;
class PageToolsTab;
class PictureBox;
class QLineEdit;
class QStatusBar;
class QTabWidget;
class ToolTab;
class ViewCustomizer;
class WebBrowserTab;

class QWebEngineDownloadRequest;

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
    // Has the pictures a new window shows drawn on a worker thread meanwhile (the first
    // window is built while the engine starts, which leaves this thread waiting).
    static void DrawPicturesAhead();

    void LayOutWindow();
    // Decides, off this thread, whether the maker's server answers and then loads the
    // server's banner or one of the two local ones.
    void BannerCycle();
    void SetUpTheme(qint16 theme);
    void SetUpShadows();
    void OfflineBrowsing();
    void ColorCodeTags();
    void GetPageSource();

    // Menu commands.
    enum EditKind { EditCut, EditCopy, EditPaste, EditSelectAll };
    void NewBlankWindow();
    void NewWebSiteWindow();
    void NewCurrentPageWindow();
    void CtrlNCommand();
    void OpenCommand();
    void RunEnabledViewCommand(int command);
    void EditCommand(EditKind kind);
    void SetTextSize(int level);
    void SelectTab(int tab);
    void ToggleToolBar();
    void StopAutomaticRefresh();
    void StartAutomaticRefresh(QAction *entry, const RefreshCountdown &countdown);
    void CustomRefresh();
    void onRefreshTick();
    void ShowHelp(bool index);
    void About();
    void SnowScreenSaver();
    PageCommandHelper *pageCommandHelper() const { return m_pageCommandHelper; }
    QAction *menuAction(const QString &name) const;
    const RefreshCountdown &refreshCountdown() const { return m_refresh; }
    // Queues navigations of the main view to listed file types instead of loading them.
    void InterceptDownload(const QUrl &url, bool isMainFrame, bool *cancel);
    // The same decision for a download the engine starts by itself (a link with the
    // download attribute, an attachment, a navigation no file type caught): false when
    // it was queued or refused instead.
    bool AdmitDownload(QWebEngineDownloadRequest *download);
    bool isOffline() const { return m_offline; }

    // The window's image list, by position from 1: DeleteAll, HTML, META, Offline,
    // Online, Print, Secure, NotSecure, lt.
    QPixmap imageListPicture(int position) const;
    // The theme's pictures in the order Back, Refresh, Stop, Forward, Go, background.
    QPixmap themePicture(int theme, int position) const;

    // Controls other parts of the program reach.
    QWidget *clientArea = nullptr;
    QTabWidget *TB = nullptr;
    QStatusBar *SB = nullptr;
    class QLabel *lblRefused = nullptr;
    QWidget *frmBanner = nullptr;
    HtmlView *WBBanner = nullptr;
    WebBrowserTab *webBrowserTab = nullptr;
    PageSourceTab *pageSourceTab = nullptr;
    DownloadManagerTab *downloadManagerTab = nullptr;
    PageToolsTab *pageToolsTab = nullptr;
    // Shortcuts to the controls of the tabs.
    QWidget *frmToolBar = nullptr;
    QLineEdit *txtURL = nullptr;
    PictureBox *picGo = nullptr;
    PictureBox *picOnline = nullptr;
    PictureBox *picSecure = nullptr;
    HtmlView *WB = nullptr;
    HtmlView *WB2 = nullptr;
    DownloadListView *lstDownloadList = nullptr;
    QPixmap imgBackGround;
    class QTimer *tmrBanner = nullptr;
    class QTimer *tmrRefresh = nullptr;

    static constexpr double TabTop = 960;
    static constexpr double BannerWidth = 7215;
    static constexpr double BannerHeight = 975;
    static constexpr double BannerViewWidth = 7620;
    static constexpr double BannerViewHeight = 3420;
    static constexpr int FirstBannerDelayMs = 3000; // the longest the first banner waits for the page
    static constexpr double MinimumWidth = 7620;
    static constexpr double MinimumClientHeight = 4000;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildBanner();
    void connectViewEvents();
    void connectToolBar();
    void InitBrowserWindow();
    void applyLaunchPlacement();
    void PaintBackground(class QPainter &painter);
    void recordWindowPosition();
    void fitStoredOuterSize();
    void closingSteps();
    void onTabChanged();
    void showSecureState(int secureLockIcon);
    void onMainViewNewWindow(class QWebEngineNewWindowRequest &request);
    ToolTab *tabInFront() const;

    void showBanner(bool reachable);
    void buildKeys();
    void checkOnly(const QStringList &entries, const QString &checked);
    frmTabs *openNewWindow(const std::function<void(frmTabs *)> &navigate);

    void refuseRequest();
    enum class QueueAnswer { GoAhead, Queued, Dropped };
    QueueAnswer offerToQueue(const QString &address);
    void showDisplayedAddress();

    QVector<ViewCustomizer *> m_customizers;
    RequestGate m_requestGate; // the queue and new-window prompts of this window
    bool m_gateResetDue = false; // the count starts anew once the page being opened is in
    class BannerCheck *m_bannerCheck = nullptr;
    PageCommandHelper *m_pageCommandHelper = nullptr;
    RefreshCountdown m_refresh;
    QString m_refreshEntry = QStringLiteral("mnuActionRefreshNotAutomaticly");
    bool m_unloading = false;
    bool m_offline = false;
    bool m_laying = false;
    QSize m_launchOuterSize;
    bool m_maximisePending = false;
};
