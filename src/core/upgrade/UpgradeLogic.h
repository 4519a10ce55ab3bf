// What the upgrade downloader decides without a window: the address as shown, the rate
// line, the limits of a transfer, the signed release statement, and putting the new
// program file in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The address as it may be shown on screen: without a user name or password.
std::string DisplayedAddress(const std::string &url);
// A text that may quote the address (a library's error message) with the user name and
// password of url taken out wherever they appear, as typed or decoded.
std::string WithoutUserInfo(std::string text, const std::string &url);

// "1,500.00 KB/ 2000 KB @ 12.00 KB/s"
std::string RateLine(int64_t bytes, int16_t sizeKb, double kbPerSecond);

// The rate between two display ticks; never divides by zero (first tick, two ticks in
// the same moment, the clock passing midnight).
class RateMeter {
public:
    double tick(int64_t bytes, int64_t msSinceMidnight);

private:
    int64_t m_lastMs = 0;
    int64_t m_lastBytes = 0;
};

// How far a transfer may go. The body may exceed the announced size by a margin (the
// size is rounded to kilobytes by hand); the whole transfer must keep a floor rate once
// its grace period is over.
struct TransferLimits {
    static int64_t maxBodyBytes(int16_t sizeKb);
    static int64_t deadlineMs(int16_t sizeKb);
    // A body this much shorter than announced was cut off.
    static bool looksIncomplete(int64_t bytes, int16_t sizeKb);

    static int GraceMs;          // 30 s unless a test says otherwise
    static int FloorKbPerSecond; // 10 KB/s
};
constexpr int MaxStatementBytes = 1024;
constexpr int SignatureBytes = 64;

// The public key downloads are checked against: 32 bytes of Ed25519, from the build.
std::string UpgradePublicKey();
void SetUpgradePublicKey(const std::string &rawKey); // tests sign with keys of their own

// Whether signature is a valid Ed25519 signature of exactly these bytes under the key.
bool VerifySignature(const std::string &data, const std::string &signature, const std::string &rawPublicKey);

std::string Sha256(const std::string &bytes);
std::string HexText(const std::string &bytes);

// What the maker signs for a release, fetched beside it as "<address>.statement", with
// the signature of these bytes as "<address>.sig". Four lines:
//   program: kestrova-vantorell
//   version: 1.0.7
//   size: 31457280
//   sha256: <64 hex digits of the file>
std::string ReleaseStatement(const std::string &version, int64_t size, const std::string &sha256);

// Checks a downloaded release against its statement and the statement's signature: the
// signature is the key's, the statement names this program, a version newer than the
// running one, and exactly these bytes. Nothing when all holds; otherwise why not.
std::optional<std::string> CheckRelease(const std::string &release, const std::string &statement,
                                        const std::string &signature, const std::string &rawPublicKey);

// Writes bytes over target through a file beside it, synced and renamed over it; an
// existing program keeps its permissions, a new one is executable. On any failure the old
// file stays as it was; the text says what went wrong.
std::optional<std::string> ReplaceProgramFile(const std::string &target, const std::string &bytes);
