#include "SoundCues.h"

#include "modDefenitions.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QSoundEffect>
#include <QUrl>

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
    return (s.ThemeSoundsPath + QString::number(s.ThemeIndex)).trimmed() + fileName.trimmed();
}

void PlayCue(SoundCategory category, const QString &fileName)
{
    if (CueAllowed(category))
        PlaySoundCue(SoundCuePath(fileName));
}

void PlaySoundCue(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    SoundCuePlayer::instance().play(path);
}

SoundCuePlayer &SoundCuePlayer::instance()
{
    static SoundCuePlayer *player = new SoundCuePlayer; // lives as long as the process
    return *player;
}

SoundCuePlayer::SoundCuePlayer()
    : m_effect(std::make_unique<QSoundEffect>())
{
    connect(m_effect.get(), &QSoundEffect::statusChanged, this, &SoundCuePlayer::onStatusChanged);
}

SoundCuePlayer::~SoundCuePlayer() = default;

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
        if (!file.seek(file.pos() + size + (size & 1)))
            return false;
    }
    return false;
}

void SoundCuePlayer::play(const QString &path)
{
    m_effect->stop();
    m_current = path;
    m_failureReported = false;
    if (!IsPlayableWave(path)) {
        emit started(path);
        m_failureReported = true;
        QApplication::beep();
        emit beeped(path);
        return;
    }
    const QUrl source = QUrl::fromLocalFile(path);
    if (m_effect->source() == source && m_effect->status() == QSoundEffect::Ready) {
        m_effect->play();
    } else {
        m_effect->setSource(source);
        m_effect->play(); // starts once loaded
    }
    emit started(path);
    if (m_effect->status() == QSoundEffect::Error)
        onStatusChanged();
}

void SoundCuePlayer::onStatusChanged()
{
    if (m_effect->status() != QSoundEffect::Error || m_failureReported)
        return;
    m_failureReported = true;
    QApplication::beep();
    emit beeped(m_current);
}
