#include "WholeFile.h"

#include <QDebug>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <cerrno>

std::optional<QString> WriteWholeFile(const QString &path, const QByteArray &bytes,
                                      std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false); // never write into the old file in place
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // QSaveFile::commit() does not report a failed flush of its buffer (Qt 6.4), so the
    // flush is made and checked here, and its reason read before cancelling replaces it.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int code = errno;
        const QString reason = file.error() == QFileDevice::NoError || file.errorString() == QLatin1String("Unknown error")
            ? qt_error_string(code)
            : file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (permissions)
        file.setPermissions(*permissions);
    else if (QFileInfo::exists(path))
        file.setPermissions(QFile::permissions(path));
    if (!file.commit()) // syncs, then renames
        return file.errorString();
    return std::nullopt;
}

namespace {
std::function<void(const QString &, const QString &)> &reporter()
{
    static std::function<void(const QString &, const QString &)> report;
    return report;
}
}

void SetWriteFailureReporter(std::function<void(const QString &path, const QString &reason)> report)
{
    reporter() = std::move(report);
}

void ReportWriteFailure(const QString &path, const QString &reason)
{
    static QSet<QString> told;
    if (told.contains(path))
        return;
    told.insert(path);
    if (reporter())
        reporter()(path, reason);
    else
        qWarning().noquote() << path << "could not be saved:" << reason;
}
