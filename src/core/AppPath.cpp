#include "AppPath.h"

#include <QCoreApplication>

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
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}
