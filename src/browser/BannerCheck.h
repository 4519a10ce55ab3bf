// Runs the banner's reachability check away from the window, so a slow name lookup or a
// lost echo never freezes it, and hands the verdict back on the main loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

class BannerCheck {
public:
    BannerCheck() = default;
    ~BannerCheck();
    BannerCheck(const BannerCheck &) = delete;
    BannerCheck &operator=(const BannerCheck &) = delete;

    // Pings the host with 32 bytes of data and a 200 ms time-out; returns at once.
    // `done` is called on the main loop with true when an intact echo came back; never
    // after this object is gone. While a check is still on its way, a new one is not
    // started (its `done` is not called).
    void start(const std::string &host, std::function<void(bool reachable)> done);

    struct Relay;

private:
    std::shared_ptr<Relay> m_relay;
};
