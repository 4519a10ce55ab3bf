#include "BuildSetting.h"

#include "BuildSettings.h"

#include <map>

namespace {
std::map<int, std::string> &overrides()
{
    static std::map<int, std::string> values;
    return values;
}
}

std::string BuildSettingValue(BuildSetting setting)
{
    const auto found = overrides().find(int(setting));
    if (found != overrides().end())
        return found->second;
    switch (setting) {
    case BuildSetting::MakerSiteURL: return KV_MAKER_SITE_URL;
    case BuildSetting::BannerPageURL: return KV_BANNER_PAGE_URL;
    case BuildSetting::VersionPageURL: return KV_VERSION_PAGE_URL;
    case BuildSetting::ReachabilityHost: return KV_REACHABILITY_HOST;
    }
    return std::string();
}

void OverrideBuildSetting(BuildSetting setting, const std::string &value)
{
    overrides()[int(setting)] = value;
}
