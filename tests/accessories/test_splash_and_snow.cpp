/*
 * Tests the splash screen, in its start-up and About forms, and the snow screen saver, using real
 * widgets. Each test starts from a fresh session, with the maker's site set to about:blank unless
 * the test points it at the local server. Timers are mostly driven by hand, by emitting their
 * signal or calling the tick method, so that steps can be counted without waiting. A QPointer
 * turning null is the sign that a window was really deleted and not merely hidden.
 */
#include "accessories/frmSnowScreenSaver.h"
#include "accessories/frmSplash.h"
#include "browser/HtmlView.h"
#include "browser/WindowFixture.h"
#include "core/BuildSetting.h"
#include "core/SettingsValues.h"
#include "core/Twips.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

class TestSplashAndSnow : public QObject {
    Q_OBJECT

    LocalHttpServer server;

private slots:
    void initTestCase()
    {
        SetAppPathOverride(StageDir());
        server.addPage("/maker", "<html><head><title>Maker</title></head><body></body></html>");
        OverrideBuildSetting(BuildSetting::MakerSiteURL, "about:blank");
    }
    void init() { FreshSession(); }
    void cleanup()
    {
        // Splash screens are not browser windows, so FreshSession does not close them. The
        // property is set before close() so that it is already in place while the close is
        // handled.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmSplash")
                w->setProperty("closedByBrowser", true), w->close();
        FreshSession();
    }

    void atStartUpItClosesAfterThreeSecondsAndShowsTheFirstWindow()
    {
        State().SplashAutoClose = true;
        QPointer<frmSplash> splash = frmSplash::Present();
        QVERIFY(splash->tmrOff->isActive());
        QCOMPARE(splash->tmrOff->interval(), 3000);
        QCOMPARE(splash->lblVersion->text(), QString("Version: 1.0.6"));
        QCOMPARE(splash->size(), QSize(481, 360));
        // The empty braces build the private argument of QTimer's signal, a type that code outside
        // the class cannot name.
        emit splash->tmrOff->timeout({}); // three seconds, without waiting them
        QTRY_VERIFY(splash.isNull());
        QCOMPARE(browserWindows().size(), 1);
        QVERIFY(FirstBrowserWindow()->isVisible());
    }

    void creditsRunThroughAndStartOver()
    {
        State().SplashAutoClose = true;
        QPointer<frmSplash> splash = frmSplash::Present();
        // Clicked with the mouse, as a user does: the press must not close the screen.
        QTest::mouseClick(splash->imgLogo, Qt::LeftButton);
        QTest::mouseClick(splash->imgLogo, Qt::LeftButton); // a second click keeps one run going
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        QVERIFY(!splash->tmrOff->isActive());
        QVERIFY(splash->Timer1->isActive());
        QCOMPARE(splash->Timer1->interval(), 700);
        QVERIFY(!splash->lblCredits->isHidden());
        // The direct calls do not run the event loop, so Timer1 cannot slip in a tick of its own
        // between them. Five ticks bring up the last block of names, the sixth meets the end
        // marker and the seventh begins again with the heading.
        for (int i = 0; i < 5; ++i)
            splash->creditsTick();
        const QString text = splash->lblCredits->text();
        QVERIFY(text.startsWith("Kestrova Vantorell Credits\r\n\r\nSoftware Designers:\r\n     "));
        QVERIFY(text.contains("Help File Editor:\r\n     "));
        QVERIFY(!text.contains("END"));
        splash->creditsTick(); // the end marker: emptied, and the three seconds start again
        QCOMPARE(splash->lblCredits->text(), QString());
        QVERIFY(splash->tmrOff->isActive());
        splash->creditsTick();
        QVERIFY(splash->lblCredits->text().startsWith("Kestrova Vantorell Credits"));
        QTest::keyClick(splash.data(), Qt::Key_Space); // any key closes it
        QTRY_VERIFY(splash.isNull());

        // A click on the background closes it too.
        splash = frmSplash::Present();
        QTest::mouseClick(splash.data(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(splash.isNull());
    }

    void aboutNeverClosesByItselfAndTheLinkOpensTheSite()
    {
        auto *window = new frmTabs;
        window->show();
        // Changed only after the first window has been created, and put back at the end so that
        // later tests open about:blank again.
        OverrideBuildSetting(BuildSetting::MakerSiteURL, server.url("/maker").toString());
        window->About();
        frmSplash *splash = nullptr;
        // About() hands back no pointer, so the splash is looked up among the visible top-level
        // widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<frmSplash *>(w); s && s->isVisible())
                splash = s;
        QVERIFY(splash);
        QVERIFY(!State().SplashAutoClose);
        QVERIFY(!splash->tmrOff->isActive());
        // Six ticks reach the end marker, the step that restarts tmrOff when the splash closes by
        // itself.
        for (int i = 0; i < 6; ++i)
            splash->creditsTick();
        QVERIFY(!splash->tmrOff->isActive()); // not even after the credits

        // The raw pointer dangles once the splash is deleted; the guard can still be asked.
        QPointer<frmSplash> guard(splash);
        QTest::mouseClick(splash->lblWarning, Qt::LeftButton);
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(browserWindows().size(), 2);
        // The order of the top-level widgets is not fixed, so of the two windows the one that is
        // not ours is taken.
        frmTabs *opened = browserWindows().first() == window ? browserWindows().last() : browserWindows().first();
        QTRY_COMPARE_WITH_TIMEOUT(opened->windowTitle(), QString("Kestrova Vantorell - Maker"), 20000);
        OverrideBuildSetting(BuildSetting::MakerSiteURL, "about:blank");
    }

    void aMissingPictureIsNoError()
    {
        // The folder holds no files, so the splash finds no picture there. It has to become the
        // program path before Present() builds the splash.
        QTemporaryDir empty;
        SetAppPathOverride(empty.path());
        State().SplashAutoClose = false;
        QPointer<frmSplash> splash = frmSplash::Present();
        QVERIFY(splash->isVisible());
        splash->setProperty("closedByBrowser", true);
        splash->close();
        SetAppPathOverride(StageDir());
    }

    void snowEndsOnAClickButNotOnAMove()
    {
        QPointer<frmSnowScreenSaver> saver = new frmSnowScreenSaver;
        saver->show();
        QCOMPARE(saver->Label1->text(), QString("Click On Screen to DeActivate"));
        QVERIFY(saver->tmrSnow->interval() >= 15); // the period desktop timers give in practice, not a busy loop
        QCOMPARE(saver->model()->flakes().size(), 325);
        // Two moves to different places, so that the pointer really travels over the window before
        // it is checked to be still open.
        QTest::mouseMove(saver.data(), QPoint(100, 100));
        QTest::mouseMove(saver.data(), QPoint(200, 150));
        QVERIFY(!saver.isNull() && saver->isVisible());
        QTest::mouseClick(saver.data(), Qt::LeftButton, {}, QPoint(10, 300));
        QTRY_VERIFY(saver.isNull());
    }

    // Each flake shows where the model puts it, in its shade of grey, on the screen as in
    // the saver's picture.
    void snowShowsEachFlakeWhereItFalls()
    {
        QPointer<frmSnowScreenSaver> saver = new frmSnowScreenSaver;
        saver->show();
        QVERIFY(QTest::qWaitForWindowExposed(saver));
        // The timer is stopped first, so no further tick moves the flakes between the single tick
        // made here and the comparison.
        saver->tmrSnow->stop();
        saver->tick();
        // In this format pixel() returns an opaque colour, which can be compared with qRgb
        // directly.
        const QImage screen = saver->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double perPixel = TwipsPerPixel();
        int onScreen = 0, shown = 0;
        for (const Flake &flake : saver->model()->flakes()) {
            // Positions are in twips: first rounded to a whole twip, then divided and rounded to
            // the nearest pixel. At 15 twips to a pixel, 1000 twips are 66.67, so pixel 67.
            const int x = int(std::lround(int(RoundHalfEven(flake.x)) / perPixel));
            const int y = int(std::lround(int(RoundHalfEven(flake.y)) / perPixel));
            // Flakes outside the picture, or in the rows beside and under the label at the top,
            // are not counted.
            if (x < 0 || x >= screen.width() || y < saver->Label1->height() || y >= screen.height())
                continue;
            ++onScreen;
            const int grey = SnowModel::greyLevel(flake.speed);
            // Adds one only if the grabbed window and the saver's own canvas both have the flake's
            // grey at that pixel.
            shown += screen.pixel(x, y) == qRgb(grey, grey, grey) && saver->canvas().pixel(x, y) == qRgb(grey, grey, grey);
        }
        // Of 325 flakes more than 200 must be countable, or the share below would prove little.
        // With 300 on screen, at least 285 have to match.
        QVERIFY2(onScreen > 200, qPrintable(QString::number(onScreen)));
        // Another flake's erasing may take a dot that two share.
        QVERIFY2(shown >= onScreen * 95 / 100, qPrintable(QStringLiteral("%1 of %2").arg(shown).arg(onScreen)));
        saver->close();
        QTRY_VERIFY(saver.isNull());
    }
};

KV_GUI_TEST_MAIN(TestSplashAndSnow)
#include "test_splash_and_snow.moc"
