// Short sounds from the theme's folder. A cue plays only when the master switch and its
// category's switch are both on; PlaySoundCue itself never looks at the switches.
#pragma once

#include <QObject>
#include <QString>


enum class SoundCategory { Tabs, PageSource, Download, PageTools, Other };

// Whether the switches allow a cue of this category now.
bool CueAllowed(SoundCategory category);

// The theme's folder followed by the cue's file name ("/tabSwitch.wav"), both trimmed.
QString SoundCuePath(const QString &fileName);

// The call-site rule in one place: check the switches, build the path, play.
void PlayCue(SoundCategory category, const QString &fileName);

// Plays an existing file in the background, stopping the cue before it. A missing file
// is skipped; a file that cannot be played gives the desktop's beep instead.
void PlaySoundCue(const QString &path);

// Whether a file is a wave file of a kind the player takes (checked before playing, so
// a broken file beeps at once rather than whenever the decoder gives up).
bool IsPlayableWave(const QString &path);

// The player proper (and with it the audio libraries) is loaded from the program's folder
// when the first cue plays, and each cue sounds from the next turn of the event loop, so
// what it goes with (a page shown, a tab switched) is not held up.
class SoundCuePlayer : public QObject {
    Q_OBJECT
public:
    static SoundCuePlayer &instance();
    void play(const QString &path);
    QString currentCue() const { return m_current; }
    // Whether the player module has been loaded (tried: false when it could not be).
    bool moduleLoaded() const { return m_module != nullptr; }

signals:
    void started(const QString &path);
    void beeped(const QString &path);

private:
    SoundCuePlayer();
    ~SoundCuePlayer() override;
    void sound(const QString &path);
    bool loadModule();
    void failed();

    void *m_module = nullptr; // the module's player
    void (*m_play)(void *, const QString &) = nullptr;
    void (*m_stop)(void *) = nullptr;
    bool m_moduleTried = false;
    quint64 m_cue = 0; // the latest cue asked for
    QString m_current;
    bool m_failureReported = false;
};
