/*
 * Sets the limits of a transfer, measures its rate, and vets a release before it replaces the
 * program. Trust runs in one direction: the public key vouches for the statement's bytes, and the
 * statement vouches for the release through its size and SHA-256. CheckRelease has to pass before
 * ReplaceProgramFile is called, since the latter writes whatever bytes it is given. Both return an
 * empty optional for success and the text to show otherwise. The key and the transfer limits are
 * process-wide and changeable, with no lock around them.
 */
#include "UpgradeLogic.h"

#include "BuildSettings.h"
#include "core/WholeFile.h"
#include "update/VersionPage.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <openssl/evp.h>

QString DisplayedAddress(const QString &url)
{
    return QUrl(url).toString(QUrl::RemoveUserInfo);
}

QString RateLine(qint64 bytes, qint16 sizeKb, double kbPerSecond)
{
    // A fixed locale keeps the separators the same on every desktop; the total goes through
    // QString::number and so gets no thousands separator.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(double(bytes) / 1024, 'f', 2) + QStringLiteral(" KB/ ") + QString::number(sizeKb)
        + QStringLiteral(" KB @ ") + english.toString(kbPerSecond, 'f', 2) + QStringLiteral(" KB/s");
}

double RateMeter::tick(qint64 bytes, qint64 msSinceMidnight)
{
    const qint64 elapsed = msSinceMidnight - m_lastMs;
    // 524288 more bytes after 500 ms give 512 KB / 0.5 s = 1024 KB/s. When the clock has stood
    // still or gone back the rate is 0, yet both fields below still move on, so the next tick
    // measures from the new time.
    const double rate = elapsed > 0 ? (double(bytes - m_lastBytes) / 1024) / (double(elapsed) / 1000) : 0.0;
    m_lastMs = msSinceMidnight;
    m_lastBytes = bytes;
    return rate;
}

int TransferLimits::GraceMs = 30000;
int TransferLimits::FloorKbPerSecond = 10;

qint64 TransferLimits::maxBodyBytes(qint16 sizeKb)
{
    // An eighth of the size, but at least 64 KB: 30720 KB may grow by 3840 to 35389440 bytes,
    // while 100 KB may reach 164 KB. Widening to 64 bits comes before the multiplication.
    const qint64 margin = qMax<qint64>(64, sizeKb / 8);
    return (qint64(sizeKb) + margin) * 1024;
}

qint64 TransferLimits::deadlineMs(qint16 sizeKb)
{
    // 30720 KB at 10 KB/s gives 30000 + 3072000 ms, about 52 minutes. A floor rate of zero or less
    // counts as 1, so the division holds.
    return GraceMs + qint64(sizeKb) * 1000 / qMax(1, FloorKbPerSecond);
}

bool TransferLimits::looksIncomplete(qint64 bytes, qint16 sizeKb)
{
    // One kilobyte of shortfall is put down to rounding: for 2000 KB, anything under 2046976 bytes
    // is incomplete. With a size of 0 or 1 nothing is, not even an empty body.
    return bytes < (qint64(sizeKb) - 1) * 1024;
}

namespace {
QByteArray &publicKey()
{
    // Decoded from hex on first use; handing out a reference lets SetUpgradePublicKey replace it
    // for later checks.
    static QByteArray key = QByteArray::fromHex(KV_UPGRADE_PUBLIC_KEY);
    return key;
}
}

QByteArray UpgradePublicKey()
{
    return publicKey();
}

void SetUpgradePublicKey(const QByteArray &rawKey)
{
    publicKey() = rawKey;
}

bool VerifySignature(const QByteArray &data, const QByteArray &signature, const QByteArray &rawPublicKey)
{
    // The lengths are settled first because OpenSSL is told 32 and 64 below and would read past
    // shorter arrays.
    if (rawPublicKey.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY *key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char *>(rawPublicKey.constData()), 32);
    if (!key)
        return false;
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    bool valid = false;
    // Ed25519 hashes internally, so no digest is named and the data goes through in one call. Only
    // a result of 1 means valid; 0 and negative errors both count as refusal.
    if (context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1)
        valid = EVP_DigestVerify(context, reinterpret_cast<const unsigned char *>(signature.constData()), 64,
                                 reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
            == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return valid;
}

namespace {
const char statementProgram[] = "kestrova-vantorell";

struct Statement {
    QString program;
    qint16 major = 0, minor = 0, revision = 0;
    qint64 size = -1;
    QByteArray sha256;
};

// Strict by design: an unknown key, a repeated key or a line without a colon refuses the whole
// statement. Order is free, and blank lines and carriage returns are tolerated.
std::optional<Statement> readStatement(const QByteArray &bytes)
{
    if (bytes.size() > MaxStatementBytes)
        return std::nullopt;
    Statement statement;
    QStringList seen;
    for (const QByteArray &rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return std::nullopt;
        const QString key = line.left(colon).trimmed(), value = line.mid(colon + 1).trimmed();
        if (seen.contains(key))
            return std::nullopt; // one value per key, or the statement is ambiguous
        seen.append(key);
        if (key == QLatin1String("program")) {
            statement.program = value;
        } else if (key == QLatin1String("version")) {
            static const QRegularExpression shape(QStringLiteral("^([0-9]{1,5})\\.([0-9]{1,5})\\.([0-9]{1,5})$"));
            const QRegularExpressionMatch match = shape.match(value);
            if (!match.hasMatch())
                return std::nullopt;
            qint16 *places[] = {&statement.major, &statement.minor, &statement.revision};
            for (int i = 0; i < 3; ++i) {
                // Five digits at most cannot overflow an int, but may exceed qint16: 1.0.40000 is
                // refused here instead of wrapping to a negative revision.
                const int number = match.captured(i + 1).toInt();
                if (number > 32767)
                    return std::nullopt;
                *places[i] = qint16(number);
            }
        } else if (key == QLatin1String("size")) {
            bool ok = false;
            statement.size = value.toLongLong(&ok);
            if (!ok || statement.size < 0)
                return std::nullopt;
        } else if (key == QLatin1String("sha256")) {
            statement.sha256 = QByteArray::fromHex(value.toLatin1());
            if (statement.sha256.size() != 32 || value.size() != 64)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // Unknown and repeated keys have already been refused, so four keys seen means each of the
    // four expected ones once, and no default value is left in the result.
    if (seen.size() != 4)
        return std::nullopt;
    return statement;
}
}

QByteArray ReleaseStatement(const QString &version, qint64 size, const QByteArray &sha256)
{
    return QByteArray("program: ") + statementProgram + "\nversion: " + version.toUtf8() + "\nsize: "
        + QByteArray::number(size) + "\nsha256: " + sha256.toHex() + "\n";
}

std::optional<QString> CheckRelease(const QByteArray &release, const QByteArray &statementBytes,
                                    const QByteArray &signature, const QByteArray &rawPublicKey)
{
    const QString notSigned = QStringLiteral("The download is not signed by Kestrova; the program was not changed.");
    // Checked over the raw bytes before they are parsed, so nothing in an unsigned statement is
    // acted upon.
    if (!VerifySignature(statementBytes, signature, rawPublicKey))
        return notSigned;
    const std::optional<Statement> statement = readStatement(statementBytes);
    if (!statement || statement->program != QLatin1String(statementProgram))
        return notSigned;
    // A valid signature is not enough: older releases were signed too, and this keeps them, and
    // the running version itself, from being installed.
    if (!IsNewerVersion(statement->major, statement->minor, statement->revision, KV_VERSION_MAJOR, KV_VERSION_MINOR,
                        KV_VERSION_REVISION))
        return QStringLiteral("The download is version %1.%2.%3, not newer than this version %4; the program was not changed.")
            .arg(statement->major)
            .arg(statement->minor)
            .arg(statement->revision)
            .arg(QStringLiteral(KV_VERSION_TEXT));
    // The size comparison comes before the hash, sparing a pass over the whole release when the
    // lengths differ. An empty release is refused even if its statement describes one.
    if (release.isEmpty() || statement->size != release.size()
        || statement->sha256 != QCryptographicHash::hash(release, QCryptographicHash::Sha256))
        return QStringLiteral("The download does not match its signed description; the program was not changed.");
    return std::nullopt;
}

std::optional<QString> ReplaceProgramFile(const QString &target, const QByteArray &bytes)
{
    // An existing program keeps its permissions (the writer sees to that); a new one is executable.
    std::optional<QFileDevice::Permissions> permissions;
    // Left empty for an existing target; a new file gets the equivalent of mode 0755.
    if (!QFileInfo::exists(target))
        permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (const std::optional<QString> failure = WriteWholeFile(target, bytes, permissions))
        return QStringLiteral("The program file could not be written: %1").arg(*failure);
    return std::nullopt;
}
