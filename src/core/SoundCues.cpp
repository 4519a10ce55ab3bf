/*
 * Decides whether a cue may sound, builds its path and plays it through a separately loaded
 * module. PlayCue checks the switches and hands the path to PlaySoundCue, which passes existing
 * files to the single SoundCuePlayer. play() stops the old cue, checks the wave header and queues
 * sound() for the event loop; sound() loads the module on first need. Failures at any of these
 * later stages meet in failed(), which beeps.
 */
#include "SoundCues.h"

#include "AppPath.h"
#include "modDefenitions.h"
#include "sound/CueSoundModule.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QtEndian>

bool CueAllowed(SoundCategory category)
{
    const ProgramState &s = State();
    if (!s.SoundsOn)
        return false;
    switch (category) {
    case SoundCategory::Tabs: return s.TabsSounds;
    case SoundCategory::PageSource: return s.PageSourceSounds;
    case SoundCategory::Download: return s.DownloadSounds;
    case SoundCategory::PageTools: return s.PageToolsSounds;
    case SoundCategory::Other: return s.OtherSounds;
    }
    return false;
}

QString SoundCuePath(const QString &fileName)
{
    const ProgramState &s = State();
    // The theme number is joined straight to the path and no slash is added: "/s/Theme", 2 and
    // "/tabSwitch.wav" give "/s/Theme2/tabSwitch.wav".
    return (s.ThemeSoundsPath + QString::number(s.ThemeIndex)).trimmed() + fileName.trimmed();
}

void PlayCue(SoundCategory category, const QString &fileName)
{
    if (CueAllowed(category))
        PlaySoundCue(SoundCuePath(fileName));
}

void PlaySoundCue(const QString &path)
{
    // Returns before the player is reached, so a missing file neither beeps nor stops the cue now
    // playing.
    if (!QFileInfo(path).isFile())
        return;
    SoundCuePlayer::instance().play(path);
}

SoundCuePlayer &SoundCuePlayer::instance()
{
    static SoundCuePlayer *player = new SoundCuePlayer; // lives as long as the process
    return *player;
}

SoundCuePlayer::SoundCuePlayer() = default;

SoundCuePlayer::~SoundCuePlayer() = default;

bool SoundCuePlayer::loadModule()
{
    if (m_moduleTried)
        return m_module != nullptr;
    // Set before the attempt, so a failed load is not repeated for each cue; it stays failed until
    // the program restarts.
    m_moduleTried = true;
    // Only from the program's own folder, by its full name.
    QLibrary library(ModulePath(CueSoundModuleFile));
    // The library stays loaded after this local QLibrary goes away, since its destructor does not
    // unload; the function pointers kept below rely on that.
    if (!library.load()) {
        qWarning("Sound cues are off: %s", qPrintable(library.errorString()));
        return false;
    }
    const auto create = reinterpret_cast<KvCueSoundCreate>(library.resolve("kvCueSoundCreate"));
    m_play = reinterpret_cast<KvCueSoundPlay>(library.resolve("kvCueSoundPlay"));
    m_stop = reinterpret_cast<KvCueSoundStop>(library.resolve("kvCueSoundStop"));
    if (!create || !m_play || !m_stop) {
        qWarning("Sound cues are off: %s is not the cue player", qPrintable(library.fileName()));
        return false;
    }
    // A lambda without captures converts to a plain function pointer, so the player travels as the
    // void pointer beside it.
    m_module = create([](void *self) { static_cast<SoundCuePlayer *>(self)->failed(); }, this);
    return m_module != nullptr;
}

bool IsPlayableWave(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    // Walk the chunks up to the format chunk: PCM (1) or float (3), 1 or 2 channels.
    for (int guard = 0; guard < 64; ++guard) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return false;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray format = file.read(qMin<quint32>(size, 16));
            if (format.size() < 16)
                return false;
            const quint16 encoding = qFromLittleEndian<quint16>(format.constData());
            const quint16 channels = qFromLittleEndian<quint16>(format.constData() + 2);
            return (encoding == 1 || encoding == 3) && channels >= 1 && channels <= 2;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 6. Without the added bit
        // the next header would be read one byte early.
        if (!file.seek(file.pos() + size + (size & 1)))
            return false;
    }
    return false;
}

void SoundCuePlayer::play(const QString &path)
{
    if (m_module)
        m_stop(m_module);
    // Raised even for a file that turns out unplayable, so a cue still waiting in the queue is
    // dropped as well.
    const quint64 cue = ++m_cue;
    m_current = path;
    m_failureReported = false;
    if (!IsPlayableWave(path)) {
        emit started(path);
        failed();
        return;
    }
    emit started(path);
    QMetaObject::invokeMethod(
        this,
        [this, path, cue] {
            // When two cues are asked for in one turn, the first holds 1 but finds m_cue at 2 and
            // stays silent; only the second sounds.
            if (cue == m_cue) // no later cue took over meanwhile
                sound(path);
        },
        Qt::QueuedConnection);
}

void SoundCuePlayer::sound(const QString &path)
{
    if (!loadModule()) {
        failed();
        return;
    }
    m_play(m_module, path);
}

void SoundCuePlayer::failed()
{
    // One beep per cue at most, however often failure is reported; play() clears the flag for the
    // next one.
    if (m_failureReported)
        return;
    m_failureReported = true;
    QApplication::beep();
    emit beeped(m_current);
}
