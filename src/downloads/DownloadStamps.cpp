/*
 * Builds both stamp texts through one helper: the system locale's short date, the caller's
 * separator, then the long-format time up to its first space.
 */
#include "DownloadStamps.h"

#include <QLocale>

namespace {
QString stamp(const QDateTime &when, const char *separator)
{
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1String(separator)
        + locale.toString(when.time(), QLocale::LongFormat).section(QLatin1Char(' '), 0, 0);
}
}

QString AddedStamp(const QDateTime &when)
{
    return stamp(when, " -- ");
}

QString AttemptStamp(const QDateTime &when)
{
    return stamp(when, " - ");
}
