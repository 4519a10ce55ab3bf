#include "UpgradeLogic.h"

#include "BuildSettings.h"
#include "core/CommandLine.h"
#include "core/LeadingNumber.h"
#include "core/SettingsValues.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <openssl/evp.h>

std::optional<UpgradeArguments> ReadUpgradeArguments(const QStringList &arguments)
{
    // The words carry no blanks of their own: joined by one blank and split again.
    const QStringList words = SplitCommandLine(arguments.join(QLatin1Char(' ')), 5);
    if (words.size() < 3)
        return std::nullopt;
    const double size = RoundHalfEven(LeadingNumber(words[2]));
    if (size < -32768 || size > 32767)
        return std::nullopt;
    return UpgradeArguments{words[1], qint16(size)};
}

QString RateLine(qint64 bytes, qint16 sizeKb, double kbPerSecond)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(double(bytes) / 1024, 'f', 2) + QStringLiteral(" KB/ ") + QString::number(sizeKb)
        + QStringLiteral(" KB @ ") + english.toString(kbPerSecond, 'f', 2) + QStringLiteral(" KB/s");
}

double RateMeter::tick(qint64 bytes, qint64 msSinceMidnight)
{
    const qint64 elapsed = msSinceMidnight - m_lastMs;
    const double rate = elapsed > 0 ? (double(bytes - m_lastBytes) / 1024) / (double(elapsed) / 1000) : 0.0;
    m_lastMs = msSinceMidnight;
    m_lastBytes = bytes;
    return rate;
}

namespace {
QByteArray &publicKey()
{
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
    if (rawPublicKey.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY *key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char *>(rawPublicKey.constData()), 32);
    if (!key)
        return false;
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    bool valid = false;
    if (context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1)
        valid = EVP_DigestVerify(context, reinterpret_cast<const unsigned char *>(signature.constData()), 64,
                                 reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
            == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return valid;
}

std::optional<QString> ReplaceProgramFile(const QString &target, const QByteArray &bytes)
{
    const QFileInfo old(target);
    QSaveFile file(target); // a file beside the target, renamed over it on commit
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("The program file could not be written: %1").arg(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return QStringLiteral("The program file could not be written: %1").arg(file.errorString());
    }
    const QFileDevice::Permissions permissions = old.exists()
        ? QFile::permissions(target)
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    file.setPermissions(permissions);
    if (!file.commit())
        return QStringLiteral("The program file could not be replaced: %1").arg(file.errorString());
    return std::nullopt;
}
