// What the upgrade downloader decides without a window: its arguments, the rate line,
// the signed release statement, the limits of a transfer, and putting the new program
// file in place.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "update/UpgradeArguments.h"

// The address as it may be shown on screen: without a user name or password.
QString DisplayedAddress(const QString &url);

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

// How far a transfer may go. The body may exceed the announced size by a margin (the
// size is rounded to kilobytes by hand); the whole transfer must keep a floor rate once
// its grace period is over.
struct TransferLimits {
    static qint64 maxBodyBytes(qint16 sizeKb);
    static qint64 deadlineMs(qint16 sizeKb);
    // A body this much shorter than announced was cut off.
    static bool looksIncomplete(qint64 bytes, qint16 sizeKb);

    static int GraceMs;          // 30 s unless a test says otherwise
    static int FloorKbPerSecond; // 10 KB/s
};
constexpr int MaxStatementBytes = 1024;
constexpr int SignatureBytes = 64;

// The public key downloads are checked against: 32 bytes of Ed25519, from the build.
QByteArray UpgradePublicKey();
void SetUpgradePublicKey(const QByteArray &rawKey); // tests sign with keys of their own

// Whether signature is a valid Ed25519 signature of exactly these bytes under the key.
bool VerifySignature(const QByteArray &data, const QByteArray &signature, const QByteArray &rawPublicKey);

// What the maker signs for a release, fetched beside it as "<address>.statement", with
// the signature of these bytes as "<address>.sig". Four lines:
//   program: kestrova-vantorell
//   version: 1.0.7
//   size: 31457280
//   sha256: <64 hex digits of the file>
QByteArray ReleaseStatement(const QString &version, qint64 size, const QByteArray &sha256);

// Checks a downloaded release against its statement and the statement's signature: the
// signature is the key's, the statement names this program, a version newer than the
// running one, and exactly these bytes. Nothing when all holds; otherwise why not.
std::optional<QString> CheckRelease(const QByteArray &release, const QByteArray &statement,
                                    const QByteArray &signature, const QByteArray &rawPublicKey);

// Writes bytes over target through a file beside it, synced to disk and with the old
// file's permissions, then renamed over it. On any failure the old file stays as it was;
// the text says what went wrong.
std::optional<QString> ReplaceProgramFile(const QString &target, const QByteArray &bytes);
