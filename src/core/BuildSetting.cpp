/*
 * Answers each build address from a map of overrides first and from the compiled-in constants
 * otherwise.
 */
#include "BuildSetting.h"

#include "BuildSettings.h"

#include <QHash>

namespace {
QHash<int, QString> &overrides()
{
    static QHash<int, QString> values;
    return values;
}
}

QString BuildSettingValue(BuildSetting setting)
{
    const auto found = overrides().constFind(int(setting));
    // Presence decides, not content: an override set to an empty text still hides the compiled-in
    // value.
    if (found != overrides().constEnd())
        return *found;
    switch (setting) {
    case BuildSetting::MakerSiteURL: return QStringLiteral(KV_MAKER_SITE_URL);
    case BuildSetting::BannerPageURL: return QStringLiteral(KV_BANNER_PAGE_URL);
    case BuildSetting::VersionPageURL: return QStringLiteral(KV_VERSION_PAGE_URL);
    case BuildSetting::ReachabilityHost: return QStringLiteral(KV_REACHABILITY_HOST);
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

void OverrideBuildSetting(BuildSetting setting, const QString &value)
{
    overrides().insert(int(setting), value);
}
