// The addresses the program talks to, fixed at build time; tests point them elsewhere.
#pragma once

#include <string>

enum class BuildSetting { MakerSiteURL, BannerPageURL, VersionPageURL, ReachabilityHost };

std::string BuildSettingValue(BuildSetting setting);
void OverrideBuildSetting(BuildSetting setting, const std::string &value);

inline std::string MakerSiteURL()
{
    return BuildSettingValue(BuildSetting::MakerSiteURL);
}
