/*
 * Derives the program's file locations from one base folder: the override when it is not empty,
 * else the directory of the running executable. The data, module and package checks all start from
 * AppPath, so a changed override takes effect at their next call.
 */
#include "AppPath.h"

#include "BuildSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString &overridePath()
{
    static QString path;
    return path;
}
}

void SetAppPathOverride(const QString &folder)
{
    overridePath() = folder;
}

QString AppPath()
{
    QString folder = overridePath().isEmpty() ? QCoreApplication::applicationDirPath()
                                              : overridePath();
    // Callers append "/..." themselves, so "/opt/app/" must become "/opt/app".
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString DataPath()
{
    const QString app = AppPath();
    const QString installed = QDir::cleanPath(app + QLatin1Char('/') + QStringLiteral(KV_DATA_FROM_APP));
    return QFileInfo(installed + QStringLiteral("/Themes")).isDir() ? installed : app;
}

QString ModulePath(const char *file)
{
    return AppPath() + QStringLiteral("/modules/") + QLatin1String(file);
}

bool IsPackageManaged()
{
    // The canonical path is empty when the folder does not exist, hence the fallback.
    const QString canonical = QFileInfo(AppPath()).canonicalFilePath();
    const QString folder = canonical.isEmpty() ? QDir::cleanPath(AppPath()) : canonical;
    return folder.startsWith(QLatin1String("/usr/")) && !folder.startsWith(QLatin1String("/usr/local/"));
}
