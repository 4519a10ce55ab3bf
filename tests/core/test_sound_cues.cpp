/*
 * Checks when a sound cue may play, which file it uses and what happens when that file is missing
 * or broken. PlayCue takes a category and a name, asks the switches in State() and builds the path
 * from the theme; PlaySoundCue takes a finished path. Both are observed through the signals of the
 * one SoundCuePlayer, which lives on from test to test. The test of the first cue therefore has to
 * run before the others that play something.
 */
#include "core/AppPath.h"
#include "core/SoundCues.h"
#include "core/modDefenitions.h"
#include "support/GuiTest.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

class TestSoundCues : public QObject {
    Q_OBJECT

    QTemporaryDir app;
    // This folder holds the three themes' sound files and also serves as the program's folder in
    // init.
    static QString stage() { return QString::fromLocal8Bit(qgetenv("KV_TEST_STAGE_DIR")); }
    QString wavFrom(int theme, const QString &name) const
    {
        return stage() + QStringLiteral("/Themes/Sounds%1/%2").arg(theme).arg(name);
    }
    // On Linux /proc/self/maps lists the files mapped into this process, so a loaded library shows
    // up there by name. False also comes back when the list cannot be opened.
    static bool audioLibrariesLoaded()
    {
        QFile maps("/proc/self/maps");
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
    }

private slots:
    // Qt Test runs this before each test function. The sounds path ends without a number because
    // the theme index is appended to it: index 1 gives Sounds1.
    void init()
    {
        ResetState();
        State().ThemeSoundsPath = app.path() + "/Themes/Sounds";
        SetAppPathOverride(stage()); // the cue player sits beside the program
    }

    // The audio libraries are not loaded with the program, only with its first cue; the
    // cue counts as started at once and sounds from the next turn of the event loop.
    void theAudioLibrariesLoadWithTheFirstCue()
    {
        // This holds only while no cue has been played in the process. Qt Test runs the functions
        // in the order they are declared, so this one must stay ahead of those that play.
        QVERIFY(!audioLibrariesLoaded());
        QSignalSpy started(&SoundCuePlayer::instance(), &SoundCuePlayer::started);
        PlaySoundCue(wavFrom(0, "tabSwitch.wav"));
        // The count is checked before the event loop gets a turn; QTRY_VERIFY then runs the loop
        // until the module has loaded.
        QCOMPARE(started.count(), 1);
        QTRY_VERIFY(SoundCuePlayer::instance().moduleLoaded());
        QVERIFY(audioLibrariesLoaded());
    }

    void theSwitchesDecide_data()
    {
        QTest::addColumn<bool>("master");
        QTest::addColumn<bool>("category");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("both on") << true << true << true;
        QTest::newRow("master off") << false << true << false;
        QTest::newRow("category off") << true << false << false;
        QTest::newRow("both off") << false << false << false;
    }

    void theSwitchesDecide()
    {
        QFETCH(bool, master);
        QFETCH(bool, category);
        QFETCH(bool, allowed);
        // The two arrays are matched by position: switches[i] must be the one that governs
        // categories[i].
        bool ProgramState::*switches[] = {&ProgramState::TabsSounds, &ProgramState::PageSourceSounds,
                                          &ProgramState::DownloadSounds, &ProgramState::PageToolsSounds,
                                          &ProgramState::OtherSounds};
        const SoundCategory categories[] = {SoundCategory::Tabs, SoundCategory::PageSource, SoundCategory::Download,
                                            SoundCategory::PageTools, SoundCategory::Other};
        for (int i = 0; i < 5; ++i) {
            ResetState();
            State().SoundsOn = master;
            // Giving the other four switches the opposite value exposes a category tied to the
            // wrong one. In "category off", Tabs is False while the rest are True, so reading any
            // other switch would allow the cue.
            for (auto s : switches)
                State().*s = !category; // every other switch says the opposite
            State().*switches[i] = category;
            QCOMPARE(CueAllowed(categories[i]), allowed);
        }
    }

    // Blanks around the name are trimmed before it is joined to the theme's folder.
    void pathsComeFromTheThemesFolder()
    {
        State().ThemeIndex = 1;
        QCOMPARE(SoundCuePath(" /tabSwitch.wav "), app.path() + "/Themes/Sounds1/tabSwitch.wav");
    }

    void playsExistingFilesOneAtATimeAndSkipsMissingOnes()
    {
        QDir().mkpath(app.path() + "/Themes/Sounds0");
        // QFile::copy does not overwrite, so this relies on the temporary folder not holding these
        // files yet.
        QVERIFY(QFile::copy(wavFrom(0, "tabSwitch.wav"), app.path() + "/Themes/Sounds0/tabSwitch.wav"));
        QVERIFY(QFile::copy(wavFrom(0, "websiteDone.wav"), app.path() + "/Themes/Sounds0/websiteDone.wav"));
        State().SoundsOn = State().TabsSounds = State().OtherSounds = true;
        QSignalSpy started(&SoundCuePlayer::instance(), &SoundCuePlayer::started);

        PlayCue(SoundCategory::Tabs, "/missing.wav");
        QCOMPARE(started.count(), 0);
        State().ThemeIndex = 2; // no such folder
        PlayCue(SoundCategory::Tabs, "/tabSwitch.wav");
        QCOMPARE(started.count(), 0);
        State().ThemeIndex = 0;

        PlayCue(SoundCategory::Tabs, "/tabSwitch.wav");
        PlayCue(SoundCategory::Other, "/websiteDone.wav");
        // The second cue starts without waiting for the first and becomes the current one.
        QCOMPARE(started.count(), 2);
        QCOMPARE(SoundCuePlayer::instance().currentCue(), app.path() + "/Themes/Sounds0/websiteDone.wav");

        State().OtherSounds = false;
        PlayCue(SoundCategory::Other, "/websiteDone.wav");
        QCOMPARE(started.count(), 2);
        // A folder of the cue's name is not a file.
        QDir().mkpath(app.path() + "/Themes/Sounds0/folder.wav");
        PlaySoundCue(app.path() + "/Themes/Sounds0/folder.wav");
        QCOMPARE(started.count(), 2);
    }

    // Three themes with fifteen cues each make 45 files. The limit is 44 bytes for the usual
    // header plus 44100 of samples, so a file of 44144 bytes or more fails.
    void everyThemeHasEveryCueShortAndPlayable()
    {
        const QStringList cues = {"tabSwitch", "websiteDone", "goOffline", "backOnline", "requestDownload",
                                  "removeDownload", "removeAllDownloads", "getSource", "eraseCode",
                                  "seeCodeBrowser", "colorCode", "viewLinks", "viewImages", "HTMLTags", "METATags"};
        for (int theme = 0; theme < 3; ++theme) {
            for (const QString &cue : cues) {
                const QString path = wavFrom(theme, cue + ".wav");
                QVERIFY2(IsPlayableWave(path), qPrintable(path));
                // 22,050 samples of two bytes make a second.
                QVERIFY2(QFileInfo(path).size() < 44 + 22050 * 2, qPrintable(path));
            }
        }
    }

    // The file exists and even begins with RIFF, so only reading it can show that it is no wave.
    // The beep comes later through the event loop, hence the wait of up to five seconds.
    void anUnplayableFileBeeps()
    {
        const QString path = app.path() + "/broken.wav";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF this is not a wave file at all");
        file.close();
        QSignalSpy beeped(&SoundCuePlayer::instance(), &SoundCuePlayer::beeped);
        PlaySoundCue(path);
        QTRY_COMPARE_WITH_TIMEOUT(beeped.count(), 1, 5000);
        QCOMPARE(beeped.first().first().toString(), path);
    }
};

KV_GUI_TEST_MAIN(TestSoundCues)
#include "test_sound_cues.moc"
