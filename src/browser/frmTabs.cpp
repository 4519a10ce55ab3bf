#include "frmTabs.h"

#include "BannerCheck.h"
#include "BrowserMenus.h"
#include "PageCommandHelper.h"
#include "BrowserSession.h"
#include "HtmlView.h"
#include "PictureBox.h"
#include "ToolStrip.h"
#include "ViewCustomizer.h"
#include "WebBrowserTab.h"
#include "core/AppPath.h"
#include "core/BuildSetting.h"
#include "core/CommandLine.h"
#include "core/SoundCues.h"
#include "core/Twips.h"
#include "core/modDefenitions.h"
#include "downloads/DownloadDialog.h"
#include "downloads/DownloadListView.h"
#include "downloads/DownloadStamps.h"
#include "downloads/FileTypeTable.h"
#include "downloads/frmPrompForQueue.h"
#include "downloads/DownloadManagerTab.h"
#include "pagetools/PageToolsTab.h"
#include "popups/frmNewWindow.h"
#include "source/PageSourceTab.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QDir>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNewWindowRequest>
#include <cstdlib>
#include <cmath>
#include <stdexcept>

namespace {
const QString WindowCaption = QStringLiteral("Kestrova Vantorell");
const char *const imageListNames[] = {"DeleteAll", "HTML", "META", "Offline", "Online", "Print", "Secure", "NotSecure", "lt"};
const char *const themePictureNames[] = {"Back", "Refresh", "Stop", "Forward", "Go", "Background"};
constexpr int ImageOffline = 4, ImageOnline = 5, ImageSecure = 7, ImageNotSecure = 8;

QString imageListPath(int position)
{
    if (position < 1 || position > int(std::size(imageListNames)))
        return QString();
    return DataPath() + QStringLiteral("/Images/ImageList/") + QLatin1String(imageListNames[position - 1])
        + QStringLiteral(".svg");
}

QString themePicturePath(int theme, int position)
{
    if (theme < 0 || theme > 2 || position < 1 || position > int(std::size(themePictureNames)))
        return QString();
    return QStringLiteral("%1/Themes/Theme%2/%3.svg")
        .arg(DataPath())
        .arg(theme)
        .arg(QLatin1String(themePictureNames[position - 1]));
}

// Runs one step of a routine whose failing steps are skipped.
template <typename Step>
void skippingFailure(Step step)
{
    try {
        step();
    } catch (...) {
    }
}
}

frmTabs::frmTabs(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmTabs"));
    setAttribute(Qt::WA_DeleteOnClose);
    static qint64 opened = 0;
    setProperty("openedOrder", ++opened); // which window is the earliest still open
    RegisterBrowserWindow(this);
    buildControls();
    BuildMenus(this);
    buildKeys();
    connectViewEvents();
    connectToolBar();

    // Opening sequence.
    State().ThemeSoundsPath = DataPath() + QStringLiteral("/Themes/Sounds");
    InitBrowserWindow();
    m_pageCommandHelper = new PageCommandHelper(this);
    m_pageCommandHelper->attach(WB);
    // The views start out blank; loading "about:blank" into them now would only cost the
    // engine a turn before the start address (the preview loads it when a listing runs).
    txtURL->setText(StartAddress(State().CommandLineURL, MakerSiteURL()));
    GoToAddress();
    // The page asked for comes first: the banner's view appears, and its first cycle runs,
    // once that page has loaded, or after a few seconds if it is slow to.
    WBBanner->hide();
    const auto firstBanner = [this] {
        if (!WBBanner->isHidden())
            return;
        WBBanner->show();
        BannerCycle();
    };
    connect(WB, &HtmlView::DocumentComplete, this, firstBanner, Qt::SingleShotConnection);
    QTimer::singleShot(FirstBannerDelayMs, this, firstBanner);
}

void frmTabs::BannerCycle()
{
    m_bannerCheck->start(BuildSettingValue(BuildSetting::ReachabilityHost));
}

void frmTabs::showBanner(bool reachable)
{
    if (reachable) {
        WBBanner->Navigate2(BuildSettingValue(BuildSetting::BannerPageURL));
        return;
    }
    const int n = QRandomGenerator::global()->bounded(1, 3); // 1 or 2, drawn anew each time
    WBBanner->Navigate2(DataPath() + QStringLiteral("/Kestrova_Banner%1.html").arg(n));
}

frmTabs::~frmTabs() = default;

void frmTabs::buildControls()
{
    clientArea = new QWidget(this);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    clientArea->installEventFilter(this);
    setCentralWidget(clientArea);

    buildBanner();

    TB = new QTabWidget(clientArea);
    TB->setObjectName(QStringLiteral("TB"));
    webBrowserTab = new WebBrowserTab(TB);
    pageSourceTab = new PageSourceTab(TB, webBrowserTab->WB);
    downloadManagerTab = new DownloadManagerTab(TB);
    pageToolsTab = new PageToolsTab(TB, webBrowserTab->WB);
    TB->addTab(webBrowserTab, QStringLiteral(" Web Browser"));
    TB->addTab(pageSourceTab, QStringLiteral(" Page Source"));
    TB->addTab(downloadManagerTab, QStringLiteral(" Download Manager"));
    TB->addTab(pageToolsTab, QStringLiteral(" Page Tools"));
    for (ToolTab *tab : {static_cast<ToolTab *>(webBrowserTab), static_cast<ToolTab *>(pageSourceTab),
                         static_cast<ToolTab *>(downloadManagerTab), static_cast<ToolTab *>(pageToolsTab)})
        connect(tab, &ToolTab::pageGeometryChanged, this, [this, tab] {
            if (tab == tabInFront())
                LayOutWindow();
        });
    connect(TB, &QTabWidget::currentChanged, this, &frmTabs::onTabChanged);

    SB = new QStatusBar(clientArea);
    SB->setObjectName(QStringLiteral("SB"));
    SB->setSizeGripEnabled(false);
    SB->setFixedHeight(TwipsToPixels(330));
    // The bar shows through to the dark strip painted under it: light text, on any theme.
    QPalette onStrip = SB->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        onStrip.setColor(group, QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    SB->setPalette(onStrip);
    // How many requests of the current page were refused; stays put while loads come and go.
    lblRefused = new QLabel(SB);
    lblRefused->setObjectName(QStringLiteral("lblRefused"));
    SB->addPermanentWidget(lblRefused);
    lblRefused->hide();

    frmToolBar = webBrowserTab->frmToolBar;
    txtURL = webBrowserTab->txtURL;
    picGo = webBrowserTab->picGo;
    picOnline = webBrowserTab->picOnline;
    picSecure = webBrowserTab->picSecure;
    WB = webBrowserTab->WB;
    WB2 = pageToolsTab->WB2;
    lstDownloadList = downloadManagerTab->lstDownloadList;
    downloadManagerTab->setDownloadView(WB2);
    InstallDownloadHandler(BrowserProfile(), [](QWebEngineDownloadRequest *download) {
        // Decided by the window whose view started it, or the active one.
        QWidget *owner = nullptr;
        if (QWebEngineView *view = download->page() ? QWebEngineView::forPage(download->page()) : nullptr)
            owner = view->window();
        auto *window = qobject_cast<frmTabs *>(owner);
        if (!window)
            window = qobject_cast<frmTabs *>(QApplication::activeWindow());
        if (!window)
            for (QWidget *w : QApplication::topLevelWidgets())
                if ((window = qobject_cast<frmTabs *>(w)))
                    break;
        return !window || window->AdmitDownload(download);
    });
}

void frmTabs::buildBanner()
{
    m_bannerCheck = new BannerCheck(this);
    connect(m_bannerCheck, &BannerCheck::finished, this, &frmTabs::showBanner);
    tmrBanner = new QTimer(this);
    tmrBanner->setObjectName(QStringLiteral("tmrBanner"));
    tmrBanner->setInterval(60000);
    connect(tmrBanner, &QTimer::timeout, this, &frmTabs::BannerCycle);
    tmrBanner->start();
    tmrRefresh = new QTimer(this);
    tmrRefresh->setObjectName(QStringLiteral("tmrRefresh"));
    connect(tmrRefresh, &QTimer::timeout, this, &frmTabs::onRefreshTick);
    frmBanner = new QWidget(clientArea);
    frmBanner->setObjectName(QStringLiteral("frmBanner"));
    frmBanner->setGeometry(TwipsToPixels(840), 0, TwipsToPixels(BannerWidth), TwipsToPixels(BannerHeight));
    // The view is larger than its frame and set up and left of it, so its border and
    // scroll bars stay out of sight.
    WBBanner = new HtmlView(frmBanner);
    WBBanner->setObjectName(QStringLiteral("WBBanner"));
    WBBanner->setGeometry(TwipsToPixels(-125), TwipsToPixels(-235), TwipsToPixels(BannerViewWidth),
                          TwipsToPixels(BannerViewHeight));
}

void frmTabs::connectViewEvents()
{
    connect(WB, &HtmlView::StatusTextChange, this, [this](const QString &text) { SB->showMessage(text); });
    connect(WB, &HtmlView::DownloadBegin, this, [this] { SB->showMessage(QStringLiteral("Downloading page...")); });
    connect(WB, &HtmlView::ProgressChange, this, [this] {
        if (WB->Busy())
            SB->showMessage(SB->currentMessage() + QLatin1Char('.'));
    });
    connect(WB, &HtmlView::DownloadComplete, this, [this] {
        SB->showMessage(QStringLiteral("Document complete."));
        PlayCue(SoundCategory::Other, QStringLiteral("/websiteDone.wav"));
    });
    connect(WB, &HtmlView::TitleChange, this,
            [this] { setWindowTitle(WindowCaption + QStringLiteral(" - ") + WB->LocationName()); });
    connect(WB, &HtmlView::DocumentComplete, this, [this] {
        LayOutWindow();
        if (State().AutoDownloadSource)
            GetPageSource();
        unsetCursor();
    });
    connect(WB, &HtmlView::SetSecureLockIcon, this, &frmTabs::showSecureState);
    connect(WB, &HtmlView::BeforeNavigate2, this, &frmTabs::InterceptDownload);
    // A page that closes its window closes ours, with the usual saving; queued so the
    // engine's signal has returned before the view goes away.
    connect(WB, &HtmlView::WindowClosing, this, &frmTabs::CloseBrowserWindow, Qt::QueuedConnection);
    connect(WB, &HtmlView::NewWindow2, this, &frmTabs::onMainViewNewWindow);
    connect(WB, &HtmlView::UserWindowRequested, this, [](QWebEnginePage **page) {
        auto *window = new frmTabs;
        window->show();
        *page = window->WB->page();
    });
    // The banner's requests load in this window's main view; the preview opens nothing.
    connect(WBBanner, &HtmlView::NewWindow2, this,
            [this](QWebEngineNewWindowRequest &request) { WB->NavigateFromPage(request.requestedUrl().toString()); });
    for (HtmlView *view : {WB, WB2, WBBanner})
        connect(view, &HtmlView::AddressRefused, this, [this](const QString &text) { SB->showMessage(text); });
    connect(WB, &HtmlView::PageCrashed, this, [this](const QUrl &url) {
        txtURL->setText(url.toString());
        SB->showMessage(QStringLiteral("The page stopped working. Use Reload on the page to load it again."));
        unsetCursor();
    });
    // A crashed banner stays blank until its next cycle loads a fresh one.
    WBBanner->setShowsCrashPage(false);
    // A new page starts a new count. While an address the user gave is on its way, the
    // view may report a change of address although the old page is still there, asking:
    // its count goes on until the new page is in.
    const auto newCount = [this] {
        m_gateResetDue = false;
        m_requestGate.newPage();
        lblRefused->hide();
    };
    connect(WB, &QWebEngineView::urlChanged, this, [this, newCount] {
        if (WB->LeavingPage())
            m_gateResetDue = true;
        else
            newCount();
    });
    connect(WB, &HtmlView::UserPageIn, this, [this, newCount] {
        if (!m_gateResetDue)
            return;
        newCount();
        m_gateResetDue = true; // again at document-complete, for a request of the old page still on its way
    });
    connect(WB, &HtmlView::DocumentComplete, this, [this, newCount] {
        if (m_gateResetDue && !WB->LeavingPage())
            newCount();
    });
    // Pages may not move or size the window; it only lays itself out again.
    connect(WB, &HtmlView::WindowSetGeometry, this, &frmTabs::LayOutWindow);
}

void frmTabs::connectToolBar()
{
    connect(txtURL, &QLineEdit::returnPressed, this, &frmTabs::GoToAddress);
    connect(picGo, &PictureBox::clicked, this, &frmTabs::GoToAddress);
    connect(webBrowserTab->picBack, &PictureBox::clicked, WB, &HtmlView::GoBack);
    connect(webBrowserTab->picForward, &PictureBox::clicked, WB, &HtmlView::GoForward);
    connect(webBrowserTab->picRefresh, &PictureBox::clicked, WB, &HtmlView::Refresh);
    connect(webBrowserTab->picStop, &PictureBox::clicked, WB, &HtmlView::Stop);
    connect(picOnline, &PictureBox::clicked, this, &frmTabs::OfflineBrowsing);
}

void frmTabs::InterceptDownload(const QUrl &url, bool isMainFrame, bool *cancel)
{
    const QString address = url.toString();
    // Frames never take over the address bar, but their navigations are examined too.
    if (isMainFrame)
        txtURL->setText(address);
    if (!State().DownloadQueue || !MatchesFileType(address))
        return;
    if (offerToQueue(address) == QueueAnswer::GoAhead) {
        AllowDownloadOf(url); // the view's own download handling takes the file
        return;
    }
    *cancel = true;
    // The page stays, and so does its address.
    if (isMainFrame)
        showDisplayedAddress();
}

bool frmTabs::AdmitDownload(QWebEngineDownloadRequest *download)
{
    // A navigation that ends in a download leaves the page, and its address, on screen.
    if (download->page() == WB->page())
        showDisplayedAddress();
    if (!State().DownloadQueue)
        return true;
    const QUrl url = download->url();
    if (!MatchesFileType(url.toString()) && !MatchesFileType(url.fileName())
        && !MatchesFileType(QFileInfo(download->suggestedFileName()).fileName()))
        return true;
    return offerToQueue(url.toString()) == QueueAnswer::GoAhead;
}

frmTabs::QueueAnswer frmTabs::offerToQueue(const QString &address)
{
    const ProgramState &state = State();
    QString priority = QStringLiteral("1");
    if (state.DownloadPrompt) {
        if (!m_requestGate.admit(false)) {
            refuseRequest();
            return QueueAnswer::Dropped;
        }
        const RequestGate::OpenPrompt open(m_requestGate);
        frmPrompForQueue::Ask(this, address, false);
        if (state.QueuePromptResult == QLatin1String("NOW"))
            return QueueAnswer::GoAhead;
        if (state.QueuePromptResult != QLatin1String("OK"))
            return QueueAnswer::Dropped;
        priority = state.QueuePromptPriority;
    }
    lstDownloadList->addEntry({priority, address, AddedStamp(), QString()});
    PlayCue(SoundCategory::Download, QStringLiteral("/requestDownload.wav"));
    return QueueAnswer::Queued;
}

void frmTabs::showDisplayedAddress()
{
    txtURL->setText(WB->LocationURL());
}

void frmTabs::refuseRequest()
{
    lblRefused->setText(m_requestGate.refusedText());
    lblRefused->show();
}

void frmTabs::onMainViewNewWindow(QWebEngineNewWindowRequest &request)
{
    if (WB->takeUserMenuChoice()) {
        // The user's own choice in the view's menu: a new window, no question asked.
        auto *window = new frmTabs;
        window->WB->adopt(request);
        window->show();
        return;
    }
    if (!State().PopUpPrompt) {
        // Pop-ups replace one another in this window; posted data is not sent again.
        WB->NavigateFromPage(request.requestedUrl().toString());
        return;
    }
    if (!IsAllowedAddress(request.requestedUrl(), AddressOrigin::Page)) {
        WB->NavigateFromPage(request.requestedUrl().toString()); // refused, and says so
        return;
    }
    if (!m_requestGate.admit(request.isUserInitiated())) {
        refuseRequest();
        return;
    }
    {
        const RequestGate::OpenPrompt open(m_requestGate);
        frmNewWindow::Ask(this);
    }
    if (State().NewWindowChoice != QLatin1String("OpenNew"))
        return; // refused: nothing opens and this page stays
    auto *window = new frmTabs;
    window->WB->adopt(request);
    window->show();
}

void frmTabs::ColorCodeTags()
{
    pageSourceTab->ColorCodeTags();
}

void frmTabs::GetPageSource()
{
    pageSourceTab->GetPageSource();
}

void frmTabs::showSecureState(int secureLockIcon)
{
    const bool secure = secureLockIcon != 0;
    picSecure->setPicture(imageListPicture(secure ? ImageSecure : ImageNotSecure));
    picSecure->setToolTip(secure ? QStringLiteral("This page is Secure") : QStringLiteral("This page is not Secure"));
}

void frmTabs::OfflineBrowsing()
{
    m_offline = !m_offline;
    WB->setOffline(m_offline);
    if (QAction *entry = menuAction(QStringLiteral("mnuFileWorkOffline")))
        entry->setChecked(m_offline);
    picOnline->setPicture(imageListPicture(m_offline ? ImageOffline : ImageOnline));
    picOnline->setToolTip(m_offline ? QStringLiteral("Browser is currently OffLine")
                                    : QStringLiteral("Browser is currently OnLine"));
    PlayCue(SoundCategory::Other, m_offline ? QStringLiteral("/goOffline.wav") : QStringLiteral("/backOnline.wav"));
}

QPixmap frmTabs::imageListPicture(int position) const
{
    const QString path = imageListPath(position);
    return path.isEmpty() ? QPixmap() : LoadPicture(path);
}

QPixmap frmTabs::themePicture(int theme, int position) const
{
    const QString path = themePicturePath(theme, position);
    return path.isEmpty() ? QPixmap() : LoadPicture(path);
}

void frmTabs::DrawPicturesAhead()
{
    // What a new window draws first: the theme's buttons and background, the address
    // bar's pictures and the tool strips' buttons.
    QList<QPair<QString, QSize>> pictures;
    for (int position = 1; position <= int(std::size(themePictureNames)); ++position)
        pictures.append({themePicturePath(State().ThemeIndex, position), QSize()});
    for (const int position : {ImageNotSecure, ImageOnline})
        pictures.append({imageListPath(position), QSize()});
    const QString tools = ToolStrip::ButtonPictureFolder();
    const QSize toolSize = ToolStrip::ButtonPictureSize(qApp->devicePixelRatio());
    for (const QString &file : QDir(tools).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        pictures.append({tools + file, toolSize});
    pictures.removeIf([](const QPair<QString, QSize> &picture) { return picture.first.isEmpty(); });
    ::DrawPicturesAhead(pictures);
}

void frmTabs::InitBrowserWindow()
{
    const ProgramState &state = State();
    skippingFailure([this] { SetUpShadows(); });
    skippingFailure([&] {
        if (!state.ToolBarOn) {
            webBrowserTab->setToolBarShown(false);
            if (QAction *entry = menuAction(QStringLiteral("mnuViewToolBarOn")))
                entry->setChecked(false);
        }
    });
    skippingFailure([this] { applyLaunchPlacement(); });
    skippingFailure([this] {
        // Ctrl+N and Ctrl+O do nothing inside the preview and the banner.
        for (HtmlView *view : {WB2, WBBanner}) {
            auto *customizer = new ViewCustomizer(this);
            customizer->disableKey(Qt::Key_N, Qt::ControlModifier);
            customizer->disableKey(Qt::Key_O, Qt::ControlModifier);
            customizer->attach(view);
            m_customizers.append(customizer);
        }
    });
    skippingFailure([&] { SetUpTheme(state.ThemeIndex); });
    skippingFailure([this] {
        const QSignalBlocker quiet(TB); // opening on the first tab is not a tab switch
        TB->setCurrentIndex(0);
    });
    skippingFailure([this] { setWindowTitle(WindowCaption); });
    skippingFailure([this] {
        showSecureState(0);
        picOnline->setPicture(imageListPicture(ImageOnline));
    });
    State().CurrentPageTool = 0;
}

void frmTabs::SetUpTheme(qint16 theme)
{
    PictureBox *buttons[] = {webBrowserTab->picBack, webBrowserTab->picRefresh, webBrowserTab->picStop,
                             webBrowserTab->picForward, webBrowserTab->picGo};
    for (int i = 0; i < 5; ++i)
        buttons[i]->setPicture(themePicture(theme, i + 1));
    imgBackGround = themePicture(theme, 6);
    clientArea->update(); // PaintBackground
}

void frmTabs::SetUpShadows()
{
    pageSourceTab->VmnuPageSource->SetUpShadows();
    downloadManagerTab->VmnuDM->SetUpShadows();
    pageToolsTab->VmnuPageInfo->SetUpShadows();
}

void frmTabs::PaintBackground(QPainter &painter)
{
    painter.fillRect(clientArea->rect(), QColor(0x40, 0x40, 0x40));
    if (imgBackGround.isNull())
        return;
    const int stripWidth = TwipsToPixels(std::round(PixelsToTwips(imgBackGround.width())));
    if (stripWidth <= 0)
        return;
    const int outerWidth = frameGeometry().width();
    for (int x = 0; x <= outerWidth; x += stripWidth)
        painter.drawPixmap(x, 0, imgBackGround);
}

ToolTab *frmTabs::tabInFront() const
{
    return qobject_cast<ToolTab *>(TB->currentWidget());
}

void frmTabs::onTabChanged()
{
    PlayCue(SoundCategory::Tabs, QStringLiteral("/tabSwitch.wav"));
    LayOutWindow();
}

void frmTabs::LayOutWindow()
{
    if (m_laying)
        return;
    m_laying = true;
    try {
        const bool minimized = isMinimized();
        // A maximised or full-screen window is sized by the window system; resizing it
        // here would drop that state and leave the window at its minimum size.
        const bool sizedBySystem = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        const QSize frameExtra = frameGeometry().size() - size();
        if (!minimized && !sizedBySystem && PixelsToTwips(frameGeometry().width()) < MinimumWidth)
            resize(TwipsToPixels(MinimumWidth) - frameExtra.width(), height());
        // The test reads the client height; the change writes the outer height.
        if (!minimized && !sizedBySystem && PixelsToTwips(clientArea->height()) < MinimumClientHeight)
            resize(width(), TwipsToPixels(MinimumClientHeight) - frameExtra.height());
        if (!minimized) {
            const double outerWidth = PixelsToTwips(frameGeometry().width());
            const double clientWidth = PixelsToTwips(clientArea->width());
            const double clientHeight = PixelsToTwips(clientArea->height());
            const double sbHeight = PixelsToTwips(SB->height());
            SB->setGeometry(0, clientArea->height() - SB->height(), clientArea->width(), SB->height());
            frmBanner->move(TwipsToPixels(outerWidth / 2 - BannerViewWidth / 2), frmBanner->y());
            // While the window system catches up with a minimum-size change the client
            // can be briefly smaller than the tab control's top; nothing goes negative.
            const double tbHeight = qMax(0.0, clientHeight - (TabTop + sbHeight));
            TB->setGeometry(0, TwipsToPixels(TabTop), TwipsToPixels(clientWidth), TwipsToPixels(tbHeight));
            if (ToolTab *tab = tabInFront())
                tab->layOut(clientWidth, PixelsToTwips(TB->width()), PixelsToTwips(TB->height()), sbHeight);
        }
    } catch (const std::exception &error) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Resize Error"),
                        QStringLiteral("An error occured while resizing the application window.\n"
                                       "Error: Form_Resize()  380\nError Description:%1\nSource: %2")
                            .arg(QString::fromUtf8(error.what()), WindowCaption),
                        QMessageBox::Ok, this);
        box.exec();
    }
    m_laying = false;
}

bool frmTabs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == clientArea) {
        if (event->type() == QEvent::Paint) {
            QPainter painter(clientArea);
            PaintBackground(painter);
            return true;
        }
        if (event->type() == QEvent::Resize)
            LayOutWindow();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmTabs::GoToAddress()
{
    WB->Navigate2(txtURL->text());
}

void frmTabs::GoToMakerSite()
{
    WB->Navigate2(MakerSiteURL());
}

void frmTabs::closeEvent(QCloseEvent *event)
{
    if (!m_unloading) {
        try {
            closingSteps();
        } catch (...) {
            // A window that cannot close cleanly ends the program at once, saving nothing more.
            std::_Exit(EXIT_FAILURE);
        }
    }
    event->accept();
}

void frmTabs::closingSteps()
{
    // Every way a window closes comes here (close box, Ctrl+Q, Close All, the page's own
    // close, a termination request), so each one records the window's place.
    if (State().RememberWindowPosition)
        recordWindowPosition();
    m_unloading = true;
    setProperty("unloaded", true);
    SaveDownloadListAndSettings();
    for (const char *name : {"frmFavorites", "frmSplash"}) {
        if (!FormLoadedByName(QLatin1String(name)))
            continue;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String(name)) {
                widget->setProperty("closedByBrowser", true);
                widget->close();
            }
    }
}

void frmTabs::CloseBrowserWindow()
{
    if (!m_unloading) {
        try {
            closingSteps();
        } catch (...) {
            std::_Exit(EXIT_FAILURE);
        }
    }
    close();
}

bool frmTabs::FormLoadedByName(const QString &name)
{
    const QString wanted = name.toLower();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->property("unloaded").toBool())
            continue;
        if (widget->objectName().toLower() == wanted)
            return true;
    }
    return false;
}

void frmTabs::UnloadApplication()
{
    // Last to first; each browser window saves as it closes.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (int i = windows.size() - 1; i >= 0; --i) {
        QWidget *window = windows.at(i);
        if (window->isWindow() && !window->property("unloaded").toBool())
            window->close();
    }
    QCoreApplication::exit(0);
}
