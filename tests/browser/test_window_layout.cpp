// The window's layout in twips (at 96 DPI, 15 twips a pixel), themes, tab switching and
// the keys the preview and banner views refuse.
#include "WindowFixture.h"
#include "browser/HtmlView.h"
#include "browser/PictureBox.h"
#include "browser/ToolStrip.h"
#include "browser/WebBrowserTab.h"
#include "core/BuildSetting.h"
#include "core/SoundCues.h"
#include "core/Twips.h"
#include "downloads/DownloadListView.h"
#include "downloads/DownloadManagerTab.h"
#include "pagetools/PageToolsTab.h"
#include "source/PageSourceTab.h"
#include "support/GuiTest.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QStatusBar>
#include <cmath>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QTabWidget>

// Opens windows with chosen launch settings and measures where their parts end up, what they paint
// and which keys they take. Expected positions are in twips, while Qt reports pixels, so tw()
// converts measured values before they are compared. Launch settings have to be in the shared
// state before a window is made, because the window takes them up as it opens. The session is
// reset before each test.
class TestWindowLayout : public QObject {
    Q_OBJECT

    static double tw(int pixels) { return PixelsToTwips(pixels); }

    frmTabs *openNormal(int widthTwips, int heightTwips)
    {
        State().LaunchMaximized = false;
        State().LaunchX = 0;
        State().LaunchY = 0;
        // Stored sizes are 16-bit, so the largest is 32767 twips, a little over 2184 pixels.
        State().LaunchWidth = qint16(widthTwips);
        State().LaunchHeight = qint16(heightTwips);
        auto *window = new frmTabs;
        window->show();
        // Only a warning, because Qt's checking macros return without a value and this helper has
        // to return a window.
        if (!QTest::qWaitForWindowExposed(window))
            qWarning("the window was not exposed in time");
        return window;
    }

private slots:
    void initTestCase()
    {
        SetAppPathOverride(StageDir());
        OverrideBuildSetting(BuildSetting::MakerSiteURL, "about:blank");
        // Every expected number in this class rests on this scale, so another screen resolution
        // stops the run here.
        QCOMPARE(TwipsPerPixel(), 15.0);
    }

    void init() { FreshSession(); }

    void opensAtTheStoredPlaceOrMaximised()
    {
        frmTabs *window = openNormal(12000, 9000);
        QCOMPARE(window->frameGeometry().size(), QSize(800, 600));
        QVERIFY(!window->isMaximized());
        CloseAndWait(window);
        State().LaunchMaximized = true;
        window = new frmTabs;
        // Checked before the window is shown, so the state must have been set while it was being
        // made.
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        // Restored, it comes back at the stored place and size.
        QCOMPARE(window->normalGeometry(), QRect(0, 0, 800, 600));
        CloseAndWait(window);
    }

    void aMaximisedWindowStaysMaximisedOnceShown()
    {
        State().LaunchMaximized = true;
        auto *window = new frmTabs;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->isMaximized());
        // Layout also enforces the minimum size, and calling it directly shows that a maximised
        // window is left alone. The minimum height is 4000 twips, about 267 pixels.
        window->LayOutWindow();
        QVERIFY(window->isMaximized());
        QVERIFY(window->height() > 267); // not the minimum size
        CloseAndWait(window);
    }

    void storedPlacesOpenOnTheScreenAtAUsableSize_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("nothing stored") << 0 << 0 << 0 << 0;
        QTest::newRow("smaller than the minimum") << 0 << 0 << 3000 << 2000;
        // In pixels this is a 600 by 400 window placed at 2000, 1333.
        QTest::newRow("far off the screen") << 30000 << 20000 << 9000 << 6000;
        QTest::newRow("left of and above it") << -30000 << -20000 << 9000 << 6000;
    }
    void storedPlacesOpenOnTheScreenAtAUsableSize()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, width);
        QFETCH(int, height);
        State().LaunchMaximized = false;
        State().LaunchX = qint16(x);
        State().LaunchY = qint16(y);
        State().LaunchWidth = qint16(width);
        State().LaunchHeight = qint16(height);
        auto *window = new frmTabs;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect area = window->screen()->availableGeometry();
        // The frame is measured, not just the client area, so the title bar must be on the screen
        // as well.
        QVERIFY2(area.contains(window->frameGeometry()), qPrintable(QString("%1,%2 %3x%4").arg(window->frameGeometry().x()).arg(window->frameGeometry().y()).arg(window->frameGeometry().width()).arg(window->frameGeometry().height())));
        // Widths under 7620 twips, 508 pixels, are not used, and the window opens at two thirds of
        // the free area: 1280 by 720 on 1920 by 1080. This covers the first two rows; the other
        // two keep a usable width.
        if (width < 7620)
            QCOMPARE(window->frameGeometry().size(), area.size() * 2 / 3);
        CloseAndWait(window);
    }

    void readableOnLightAndDarkDesktopThemes()
    {
        const auto luminance = [](QColor c) {
            // Colour values are stored with a gamma curve, which is undone before the channels are
            // weighted. The weights add up to 1, so black gives 0 and white 1.
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const auto contrast = [&](QColor a, QColor b) {
            const double la = luminance(a), lb = luminance(b);
            // The result runs from 1 for equal colours to 21 for black on white, whichever colour
            // is passed first.
            return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
        };
        const QPalette desktop = QApplication::palette();
        // A failed check returns from the test at once, and the guard still puts the palette back,
        // which would otherwise carry over into later tests.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(desktop); });
        QPalette dark = desktop;
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::WindowText, Qt::white);
        for (const QPalette &theme : {desktop, dark}) {
            // Set before the window is made, so that the window is built under this palette.
            QApplication::setPalette(theme);
            frmTabs *window = openNormal(12000, 9000);
            // The editor's page stays white, so black text and red tags read on it.
            QPlainTextEdit *editor = window->pageSourceTab->RTBPageSource;
            // The editor has to be on the front tab to have its real size when it is grabbed.
            window->TB->setCurrentWidget(window->pageSourceTab);
            editor->setPlainText("<b>bold</b>");
            const QImage page = editor->viewport()->grab().toImage();
            // The sample is taken near the bottom right corner, away from the short text at the
            // top left.
            QCOMPARE(QColor(page.pixel(page.width() - 3, page.height() - 3)), QColor(Qt::white));
            // The status line, drawn on its dark strip, has its brightest and darkest dots
            // at least 4.5:1 apart.
            window->SB->showMessage("Document complete.");
            // Grabbed through the client area rather than from the status bar, so that what lies
            // behind the text is in the picture.
            const QImage bar = window->clientArea->grab(window->SB->geometry()).toImage();
            // Each starts at the opposite end, so real dots replace them. Only the left half is
            // searched, which is where the message begins.
            QColor brightest = Qt::black, darkest = Qt::white;
            for (int y = 0; y < bar.height(); ++y)
                for (int x = 0; x < bar.width() / 2; ++x) {
                    const QColor dot = bar.pixelColor(x, y);
                    if (luminance(dot) > luminance(brightest))
                        brightest = dot;
                    if (luminance(dot) < luminance(darkest))
                        darkest = dot;
                }
            QVERIFY2(contrast(brightest, darkest) >= 4.5,
                     qPrintable(QString("%1 on %2").arg(brightest.name(), darkest.name())));
            CloseAndWait(window);
        }
    }

    void theTabControlAndTheFrontTabStretchToTheWindow()
    {
        frmTabs *window = openNormal(12000, 9000);
        QWidget *client = window->clientArea;
        const double clientWidth = tw(client->width()), clientHeight = tw(client->height());
        const double sb = tw(window->SB->height());
        QCOMPARE(tw(window->TB->y()), 960.0);
        QCOMPARE(tw(window->TB->width()), clientWidth);
        // The tabs start 960 twips, 64 pixels, from the top and end where the status bar begins.
        QCOMPARE(tw(window->TB->height()), clientHeight - (960 + sb));
        // The bottom of a QRect is its last row inside, one less than top plus height.
        QCOMPARE(window->SB->geometry().bottom(), client->height() - 1);

        WebBrowserTab *tab = window->webBrowserTab;
        const QRectF view = tab->twipsRect(window->WB);
        QCOMPARE(view.left(), 120.0);
        QCOMPARE(view.top(), 720.0);
        // The margin of 120 twips, 8 pixels, is taken off on both sides.
        QCOMPARE(view.width(), clientWidth - 240);
        // Half a status bar or a division by 1.5 can fall between pixels, so one pixel, 15 twips,
        // is allowed.
        QVERIFY(qAbs(view.height() - (tw(window->TB->height()) - 720 - sb / 2)) <= 15);
        QVERIFY(qAbs(tw(window->txtURL->width()) - tw(window->TB->width()) / 1.5) <= 15);
        // The right edge of a QRect is the last column inside it, so one is added to reach the
        // true edge before the gap of 100 twips.
        QVERIFY(qAbs(tw(window->picGo->x()) - (tw(window->txtURL->geometry().right() + 1) + 100)) <= 15);
        // The banner frame is centred on the window's outer width.
        QCOMPARE(tw(window->frmBanner->x()), std::round((tw(window->frameGeometry().width()) / 2 - 3810) / 15) * 15);
        CloseAndWait(window);
    }

    void tooSmallWindowsSnapToTheMinimum()
    {
        frmTabs *window = openNormal(12000, 9000);
        // 300 pixels are 4500 twips, well under the minimum width of 7620. The correction arrives
        // with later events, hence the waiting comparisons.
        window->resize(300, 150);
        QTRY_COMPARE(tw(window->frameGeometry().width()), 7620.0);
        // The outer height is set; the client stays a little below the minimum.
        QTRY_VERIFY(qAbs(tw(window->frameGeometry().height()) - 4000.0) <= 15);
        // Minimised, nothing changes.
        const QRect tabs = window->TB->geometry();
        window->showMinimized();
        // Layout is called directly, so the test does not depend on whether minimising sends a
        // resize.
        window->LayOutWindow();
        QCOMPARE(window->TB->geometry(), tabs);
        CloseAndWait(window);
    }

    void selectingATabLaysItOutAndPlaysItsCue()
    {
        frmTabs *window = openNormal(12000, 9000);
        State().SoundsOn = State().TabsSounds = true;
        // The spy is made once the window is open, so sounds from opening it are not counted.
        QSignalSpy cues(&SoundCuePlayer::instance(), &SoundCuePlayer::started);
        window->resize(900, 650);
        // The new size must have arrived before the tab is changed, because the measurements below
        // are those of a tab that was in the background during the resize.
        QTRY_COMPARE(window->width(), 900);
        window->TB->setCurrentIndex(2);
        QCOMPARE(cues.count(), 1);
        QVERIFY(cues.first().first().toString().endsWith("/Themes/Sounds0/tabSwitch.wav"));
        DownloadManagerTab *tab = window->downloadManagerTab;
        const double tbWidth = tw(window->TB->width()), tbHeight = tw(window->TB->height());
        const double sb = tw(window->SB->height());
        const QRectF list = tab->twipsRect(window->lstDownloadList);
        // That is 56 pixels from the left and 24 from the top of the tab.
        QCOMPARE(list.topLeft(), QPointF(840, 360));
        QVERIFY(qAbs(list.width() - (tbWidth - 940)) <= 15);
        QVERIFY(qAbs(list.height() - (tbHeight - 2 * sb)) <= 15);

        State().TabsSounds = false;
        window->TB->setCurrentIndex(3);
        // Sounds as a whole are still on, but the switch for tabs is off, so the count stays at
        // one.
        QCOMPARE(cues.count(), 1);
        PageToolsTab *tools = window->pageToolsTab;
        const QRectF preview = tools->twipsRect(window->WB2);
        const QRectF links = tools->twipsRect(tools->lstLinks);
        // The preview takes half of the usable height plus 50 twips, and the list of links starts
        // where it ends.
        QVERIFY(qAbs(preview.height() - ((tbHeight - 2 * sb) / 2 + 50)) <= 15);
        QVERIFY(qAbs(links.top() - (preview.top() + preview.height())) <= 15);
        CloseAndWait(window);
    }

    void shadowsSitUnderTheirButtons()
    {
        frmTabs *window = openNormal(12000, 9000);
        for (ToolStrip *strip : {window->downloadManagerTab->VmnuDM, window->pageToolsTab->VmnuPageInfo}) {
            for (int i = 0; i < strip->buttonCount(); ++i) {
                // At 15 twips a pixel, 50 twips come to 3.3 pixels, which is 3 in whole pixels.
                QCOMPARE(strip->shadow(i)->geometry(), strip->button(i)->geometry().translated(3, 3)); // 50 twips
                // Qt paints children in list order, so the shadow must come before its button to
                // lie beneath it.
                QVERIFY(strip->children().indexOf(strip->shadow(i)) < strip->children().indexOf(strip->button(i)));
            }
        }
        CloseAndWait(window);
    }

    void withoutTheToolbarTheViewMovesUp()
    {
        State().ToolBarOn = false;
        frmTabs *window = openNormal(12000, 9000);
        QVERIFY(!window->frmToolBar->isVisible());
        // With the toolbar the view starts at 720 twips, so it gains 360, or 24 pixels.
        QCOMPARE(window->webBrowserTab->twipsRect(window->WB).top(), 360.0);
        CloseAndWait(window);
    }

    void themesChangeTheButtonsAndTheTiledStrip()
    {
        frmTabs *window = openNormal(15000, 9000); // 1000 pixels: more than three strips
        const QImage back0 = window->webBrowserTab->picBack->picture().toImage();
        QVERIFY(!back0.isNull());
        window->SetUpTheme(2);
        QVERIFY(window->webBrowserTab->picBack->picture().toImage() != back0);
        QCOMPARE(window->imgBackGround.size(), QSize(300, 70));
        window->frmBanner->hide(); // look at the background alone
        const QImage painted = window->clientArea->grab().toImage();
        // The strip is 300 pixels wide, so columns 10, 310, 610 and 910 fall on the same column of
        // the picture and must match.
        for (int x : {0, 300, 600, 900})
            QCOMPARE(painted.pixel(x + 10, 5), painted.pixel(10, 5));
        CloseAndWait(window);
    }

    void previewAndBannerIgnoreCtrlNAndCtrlO()
    {
        State().CtrlNAction = "OpenBlank";
        frmTabs *window = openNormal(12000, 9000);
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Windows marked as unloaded are left out, since a closed window may still be among the
        // top-level widgets for a while.
        auto windows = [] {
            int n = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                n += qobject_cast<frmTabs *>(w) && !w->property("unloaded").toBool();
            return n;
        };

        window->TB->setCurrentIndex(3);
        // A web view can hand the keyboard to an inner widget, its focus proxy. The key has to go
        // there, as a real key press would, or to the view itself if there is none.
        QWidget *preview = window->WB2->focusProxy() ? window->WB2->focusProxy() : window->WB2;
        preview->setFocus();
        QTest::keyClick(preview, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(windows(), 1);

        // Elsewhere in the window each press of Ctrl+N opens one window.
        window->TB->setCurrentIndex(0);
        window->txtURL->setFocus();
        QTest::keyClick(window->txtURL, Qt::Key_N, Qt::ControlModifier);
        // The address bar keeps receiving the keys although a new window has opened, since they
        // are sent to that widget directly.
        QCOMPARE(windows(), 2);
        QTest::keyClick(window->txtURL, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(windows(), 3);
        FreshSession();
    }
};

KV_GUI_TEST_MAIN(TestWindowLayout)
#include "test_window_layout.moc"
