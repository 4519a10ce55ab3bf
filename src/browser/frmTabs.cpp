#include "frmTabs.h"

#include "BrowserSession.h"
#include "HtmlView.h"
#include "core/AppPath.h"
#include "core/BuildSetting.h"
#include "core/CommandLine.h"
#include "core/Twips.h"
#include "core/modDefenitions.h"
#include "downloads/DownloadListView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace {
const QString WindowCaption = QStringLiteral("Kestrova Vantorell");

// Sizes the layout keeps, in twips.
constexpr int BannerWidthTwips = 7215;
constexpr int BannerHeightTwips = 975;
constexpr int MinimumWidthTwips = 7620;
constexpr int MinimumHeightTwips = 4000;
}

frmTabs::frmTabs(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmTabs"));
    setAttribute(Qt::WA_DeleteOnClose);
    RegisterBrowserWindow(this);
    buildControls();
    connectViewEvents();

    // Opening sequence.
    State().ThemeSoundsPath = AppPath() + QStringLiteral("/Themes/Sounds");
    InitBrowserWindow();
    WB->Navigate2(QStringLiteral("about:blank"));
    txtURL->setText(StartAddress(State().CommandLineURL, MakerSiteURL()));
    GoToAddress();
    WB2->Navigate2(QStringLiteral("about:blank"));
    WBBanner->Navigate2(QStringLiteral("about:blank"));
}

frmTabs::~frmTabs() = default;

void frmTabs::buildControls()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The top band: dark grey, with the banner strip centred in it.
    auto *band = new QWidget(central);
    band->setObjectName(QStringLiteral("topBand"));
    band->setAutoFillBackground(true);
    QPalette bandPalette = band->palette();
    bandPalette.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    band->setPalette(bandPalette);
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(0, 0, 0, 0);
    frmBanner = new QWidget(band);
    frmBanner->setObjectName(QStringLiteral("frmBanner"));
    frmBanner->setFixedSize(TwipsToPixels(BannerWidthTwips), TwipsToPixels(BannerHeightTwips));
    WBBanner = new HtmlView(frmBanner);
    WBBanner->setObjectName(QStringLiteral("WBBanner"));
    WBBanner->setGeometry(frmBanner->rect());
    bandRow->addStretch();
    bandRow->addWidget(frmBanner);
    bandRow->addStretch();
    column->addWidget(band);

    TB = new QTabWidget(central);
    TB->setObjectName(QStringLiteral("TB"));
    TB->addTab(buildWebBrowserTab(), QStringLiteral(" Web Browser"));
    auto *sourceTab = new QWidget(TB);
    sourceTab->setObjectName(QStringLiteral("tabPageSource"));
    TB->addTab(sourceTab, QStringLiteral(" Page Source"));
    lstDownloadList = new DownloadListView(TB);
    TB->addTab(lstDownloadList, QStringLiteral(" Download Manager"));
    WB2 = new HtmlView(TB);
    WB2->setObjectName(QStringLiteral("WB2"));
    TB->addTab(WB2, QStringLiteral(" Page Tools"));
    column->addWidget(TB, 1);
    setCentralWidget(central);

    SB = new QStatusBar(this);
    SB->setObjectName(QStringLiteral("SB"));
    setStatusBar(SB);
}

QWidget *frmTabs::buildWebBrowserTab()
{
    auto *page = new QWidget(TB);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(8, 4, 8, 4);

    frmToolBar = new QWidget(page);
    frmToolBar->setObjectName(QStringLiteral("frmToolBar"));
    auto *row = new QHBoxLayout(frmToolBar);
    row->setContentsMargins(0, 0, 0, 0);
    txtURL = new QLineEdit(frmToolBar);
    txtURL->setObjectName(QStringLiteral("txtURL"));
    txtURL->installEventFilter(this);
    picGo = new QToolButton(frmToolBar);
    picGo->setObjectName(QStringLiteral("picGo"));
    picGo->setText(QStringLiteral("Go"));
    picGo->setToolTip(QStringLiteral("Go to the URL Specified"));
    row->addWidget(txtURL, 2);
    row->addWidget(picGo);
    row->addStretch(1);
    column->addWidget(frmToolBar);

    WB = new HtmlView(page);
    WB->setObjectName(QStringLiteral("WB"));
    column->addWidget(WB, 1);

    connect(txtURL, &QLineEdit::returnPressed, this, &frmTabs::GoToAddress);
    connect(picGo, &QToolButton::clicked, this, &frmTabs::GoToAddress);
    return page;
}

void frmTabs::connectViewEvents()
{
    connect(WB, &HtmlView::StatusTextChange, SB, [this](const QString &text) { SB->showMessage(text); });
    connect(WB, &HtmlView::DownloadBegin, this,
            [this] { SB->showMessage(QStringLiteral("Downloading page...")); });
    connect(WB, &HtmlView::ProgressChange, this, [this] {
        if (WB->Busy())
            SB->showMessage(SB->currentMessage() + QLatin1Char('.'));
    });
    connect(WB, &HtmlView::DownloadComplete, this,
            [this] { SB->showMessage(QStringLiteral("Document complete.")); });
    connect(WB, &HtmlView::TitleChange, this,
            [this] { setWindowTitle(WindowCaption + QStringLiteral(" - ") + WB->LocationName()); });
    connect(WB, &HtmlView::BeforeNavigate2, this, [this](const QUrl &url, bool, bool *) {
        txtURL->setText(url.toString());
    });
    // A page that closes its window closes ours, with the usual saving; queued so the
    // engine's signal has returned before the view goes away.
    connect(WB, &HtmlView::WindowClosing, this, &QWidget::close, Qt::QueuedConnection);
}

bool frmTabs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtURL && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtURL, [this] { txtURL->selectAll(); });
    return QMainWindow::eventFilter(watched, event);
}

void frmTabs::InitBrowserWindow()
{
    const ProgramState &state = State();
    if (!state.ToolBarOn)
        frmToolBar->hide();
    applyLaunchPlacement();
    TB->setCurrentIndex(0);
    setWindowTitle(WindowCaption);
    State().CurrentPageTool = 0;
}

void frmTabs::applyLaunchPlacement()
{
    const ProgramState &state = State();
    const int minimumWidth = TwipsToPixels(MinimumWidthTwips);
    const int minimumHeight = TwipsToPixels(MinimumHeightTwips);
    if (state.LaunchMaximized) {
        resize(qMax(width(), minimumWidth * 2), qMax(height(), minimumHeight * 2));
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setWindowState(windowState() & ~Qt::WindowMaximized);
    move(TwipsToPixels(state.LaunchX), TwipsToPixels(state.LaunchY));
    resize(qMax(TwipsToPixels(state.LaunchWidth), minimumWidth),
           qMax(TwipsToPixels(state.LaunchHeight), minimumHeight));
}

void frmTabs::GoToAddress()
{
    WB->Navigate2(txtURL->text());
}

void frmTabs::GoToMakerSite()
{
    WB->Navigate2(MakerSiteURL());
}

void frmTabs::recordWindowPosition()
{
    ProgramState &state = State();
    const QRect outer = frameGeometry();
    state.LaunchX = StoredTwips(PixelsToTwips(outer.x()));
    state.LaunchY = StoredTwips(PixelsToTwips(outer.y()));
    state.LaunchHeight = StoredTwips(PixelsToTwips(outer.height()));
    state.LaunchWidth = StoredTwips(PixelsToTwips(outer.width()));
}

void frmTabs::closeEvent(QCloseEvent *event)
{
    if (!m_unloading) {
        try {
            if (State().RememberWindowPosition)
                recordWindowPosition();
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
    m_unloading = true;
    setProperty("unloaded", true);
    SaveDownloadListAndSettings();
    for (const char *name : {"frmFavorites", "frmSplash"}) {
        if (!FormLoadedByName(QLatin1String(name)))
            continue;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String(name))
                widget->close();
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
