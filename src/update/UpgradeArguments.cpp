/*
 * Checks the address and size of a release with one set of rules, whether they come as two values
 * or as an argument list, and gives nothing unless both pass.
 */
#include "UpgradeArguments.h"

#include <QRegularExpression>
#include <QUrl>

std::optional<UpgradeArguments> CheckUpgradeArguments(const QString &url, const QString &sizeKb)
{
    // \z, not $: a "$" would also match before a final line break.
    static const QRegularExpression wholeNumber(QStringLiteral("\\A[0-9]{1,5}\\z"));
    if (!wholeNumber.match(sizeKb).hasMatch())
        return std::nullopt;
    // At most five digits, so toInt() cannot overflow; leading zeros are accepted, "00012" being
    // 12.
    const int size = sizeKb.toInt();
    if (size < 1 || size > MaxUpgradeSizeKb)
        return std::nullopt;
    // QUrl does the parsing, but the original text is what gets returned.
    static const QRegularExpression blank(QStringLiteral("\\s"));
    if (url.contains(blank))
        return std::nullopt;
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme();
    if (!address.isValid() || address.isRelative() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return UpgradeArguments{url, qint16(size)};
}

std::optional<UpgradeArguments> ReadUpgradeArguments(const QStringList &arguments)
{
    if (arguments.size() != 2)
        return std::nullopt;
    return CheckUpgradeArguments(arguments[0], arguments[1]);
}

