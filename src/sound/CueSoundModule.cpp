/*
 * Wraps one QSoundEffect per handle behind C functions: create keeps the failure callback and its
 * context, and play and stop cast the handle back. A failure reaches the callback through the
 * status signal or the check after play.
 */
#include "CueSoundModule.h"

#include <QSoundEffect>
#include <QUrl>

namespace {
struct Player {
    QSoundEffect effect;
    KvCueFailed failed = nullptr;
    void *context = nullptr;

    void reportIfFailed()
    {
        if (effect.status() == QSoundEffect::Error)
            failed(context);
    }
};
}

extern "C" {
Q_DECL_EXPORT void *kvCueSoundCreate(KvCueFailed failed, void *context)
{
    auto *player = new Player;
    player->failed = failed;
    player->context = context;
    QObject::connect(&player->effect, &QSoundEffect::statusChanged, &player->effect,
                     [player] { player->reportIfFailed(); });
    return player;
}

Q_DECL_EXPORT void kvCueSoundStop(void *player)
{
    static_cast<Player *>(player)->effect.stop();
}

Q_DECL_EXPORT void kvCueSoundPlay(void *handle, const QString &path)
{
    auto *player = static_cast<Player *>(handle);
    QSoundEffect &effect = player->effect;
    effect.stop();
    const QUrl source = QUrl::fromLocalFile(path);
    if (effect.source() != source || effect.status() != QSoundEffect::Ready)
        effect.setSource(source);
    effect.play(); // starts once loaded
    // A sound that is already in error may bring no new status change, so its failure is reported
    // from here.
    player->reportIfFailed();
}
}
