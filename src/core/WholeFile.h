// Writing a file whole or not at all. Every file the program writes goes through here: the
// settings stores, shortcuts, desktop entries and MIME packages, saved page source, the
// upgraded program.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <optional>

// Writes bytes to a file beside path, checks every write and the flush (a full disk often
// shows only there), syncs it to disk and renames it over path. Nothing on success;
// otherwise the reason ("No space left on device"), with path left exactly as it was and
// nothing left beside it. Without permissions, a new file gets the usual ones and an
// existing file keeps its own.
std::optional<QString> WriteWholeFile(const QString &path, const QByteArray &bytes,
                                      std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Where a failed store save is told to the user: once per file and run. The program sets a
// message box here; without one, the text goes to the log.
void SetWriteFailureReporter(std::function<void(const QString &path, const QString &reason)> reporter);
void ReportWriteFailure(const QString &path, const QString &reason);
