#include "BannerCheck.h"

#include "modIPUtilities.h"

#include <QThreadPool>
#include <mutex>

struct BannerCheck::Relay {
    std::mutex mutex;
    BannerCheck *owner = nullptr;
};

BannerCheck::BannerCheck(QObject *parent)
    : QObject(parent)
    , m_relay(std::make_shared<Relay>())
{
    m_relay->owner = this;
}

BannerCheck::~BannerCheck()
{
    // A check still running finds nobody to tell.
    std::lock_guard<std::mutex> lock(m_relay->mutex);
    m_relay->owner = nullptr;
}

void BannerCheck::start(const QString &host)
{
    std::shared_ptr<Relay> relay = m_relay;
    QThreadPool::globalInstance()->start([relay, host] {
        QString roundTrip;
        bool echoMatched = false;
        qint32 size = 32;
        const bool reachable = PingHost(host, roundTrip, echoMatched, size, 200) == 0 && echoMatched;
        std::lock_guard<std::mutex> lock(relay->mutex);
        if (BannerCheck *owner = relay->owner)
            QMetaObject::invokeMethod(owner, [owner, reachable] { emit owner->finished(reachable); },
                                      Qt::QueuedConnection);
    });
}
