// The build's addresses, with a seam for tests to point them at this machine.
#pragma once

#include <QString>

enum class BuildSetting { MakerSiteURL, BannerPageURL, VersionPageURL, ReachabilityHost };

QString BuildSettingValue(BuildSetting setting);
void OverrideBuildSetting(BuildSetting setting, const QString &value);

inline QString MakerSiteURL() { return BuildSettingValue(BuildSetting::MakerSiteURL); }

// The title message boxes show when they are given none.
inline QString ProgramTitle() { return QStringLiteral("Ostrelind"); }
