// The two words the version check hands the upgrade downloader: where the release is and
// how large it is. Both programs check them the same way.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct UpgradeArguments {
    QString url;
    qint16 sizeKb = 0;
};

// The largest release both programs accept, in kilobytes (the size travels as 16 bits).
constexpr int MaxUpgradeSizeKb = 32767;

// The address and size exactly as the version check hands them over: an absolute http or
// https address with a host, and a whole number of kilobytes from 1 to MaxUpgradeSizeKb,
// digits only. Anything else (an option such as "-platform", a size of "vnc" or "12abc")
// is refused, so the version page can never choose how a program starts.
std::optional<UpgradeArguments> CheckUpgradeArguments(const QString &url, const QString &sizeKb);

// The upgrader's own arguments (without the program name): exactly those two words.
std::optional<UpgradeArguments> ReadUpgradeArguments(const QStringList &arguments);

