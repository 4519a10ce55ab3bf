// Runs the banner's reachability check away from the window, so a slow name lookup or
// a lost echo never freezes it, and hands the verdict back on the window's thread.
#pragma once

#include <QObject>
#include <memory>

class BannerCheck : public QObject {
    Q_OBJECT
public:
    explicit BannerCheck(QObject *parent = nullptr);
    ~BannerCheck() override;

    // Pings the host with 32 bytes of data and a 200 ms time-out; returns at once.
    void start(const QString &host);

signals:
    // True when an echo came back with its data intact.
    void finished(bool reachable);

private:
    struct Relay;
    std::shared_ptr<Relay> m_relay;
};
