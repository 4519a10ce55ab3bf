#pragma once

#include <QDateTime>
#include <QString>

// When an entry was added: the date, " -- ", the time, in the desktop's short forms.
QString AddedStamp(const QDateTime &when = QDateTime::currentDateTime());
// When a download of it was last tried: the date, " - ", the time.
QString AttemptStamp(const QDateTime &when = QDateTime::currentDateTime());
