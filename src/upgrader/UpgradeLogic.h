// What the upgrade downloader decides without a window: its arguments, the rate line,
// the signature of a download, and putting the new program file in place.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

struct UpgradeArguments {
    QString url;
    qint16 sizeKb = 0;
};

// The words of the upgrader's own command line (split as the browser splits its own);
// nothing when the two words are not there or the size does not fit in 16 bits.
std::optional<UpgradeArguments> ReadUpgradeArguments(const QStringList &arguments);

// "1,500.00 KB/ 2000 KB @ 12.00 KB/s"
QString RateLine(qint64 bytes, qint16 sizeKb, double kbPerSecond);

// The rate between two display ticks; never divides by zero (first tick, two ticks in
// the same moment, the clock passing midnight).
class RateMeter {
public:
    double tick(qint64 bytes, qint64 msSinceMidnight);

private:
    qint64 m_lastMs = 0;
    qint64 m_lastBytes = 0;
};

// The public key downloads are checked against: 32 bytes of Ed25519, from the build.
QByteArray UpgradePublicKey();
void SetUpgradePublicKey(const QByteArray &rawKey); // tests sign with keys of their own

// Whether signature is a valid Ed25519 signature of exactly these bytes under the key.
bool VerifySignature(const QByteArray &data, const QByteArray &signature, const QByteArray &rawPublicKey);

// Writes bytes over target through a file beside it, synced to disk and with the old
// file's permissions, then renamed over it. On any failure the old file stays as it was;
// the text says what went wrong.
std::optional<QString> ReplaceProgramFile(const QString &target, const QByteArray &bytes);
