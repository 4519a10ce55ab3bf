/*
 * Finds the Favorites folder, turns page titles into file names, and reads, writes and locates
 * shortcut files. The functions share no state and ask the disk afresh on each call. Reading is
 * lenient: a file that cannot be opened or has no usable URL line gives about:blank, so
 * ShortcutURL() never returns an empty string.
 */
#include "modGetFavoritesFolder.h"

#include "core/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

QString FavoritesFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return QString();
    const QString folder = data + QStringLiteral("/kestrova-vantorell/Favorites");
    // mkpath() also succeeds when the folder exists, so a folder removed while the program runs is
    // made again on the next call.
    if (!QDir().mkpath(folder))
        return QString();
    return folder + QLatin1Char('/');
}

QString ShortcutURL(const QString &path)
{
    const QString blank = QStringLiteral("about:blank");
    // Only a regular file is read, and opening never waits: a FIFO or a device named
    // "*.url" would otherwise hold the window until someone writes to it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return blank;
    // The test uses the open descriptor rather than the path, so the file checked is the one that
    // is read.
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return blank;
    }
    QFile file;
    // Once open succeeds, the QFile owns the descriptor and closes it; on failure it is still ours
    // to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return blank;
    }
    // At most 1 MiB is read, which bounds the memory a huge file can take.
    const QByteArray bytes = file.read(1 << 20);
    QString text;
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        // Some programs write shortcuts in UTF-16, with its byte order mark.
        QStringDecoder utf16(bytes.startsWith("\xff\xfe") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = utf16.decode(bytes.mid(2));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = QString::fromLatin1(bytes); // an older file in the local code page
    }
    bool inShortcut = false;
    for (const QStringView rawLine : QStringView(text).split(QLatin1Char('\n'))) {
        // Trimming also removes the "\r" that Windows line ends leave after the split.
        const QStringView line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inShortcut = line.compare(QLatin1String("[InternetShortcut]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inShortcut && equals > 0 && line.left(equals).trimmed().compare(QLatin1String("URL"), Qt::CaseInsensitive) == 0) {
            const QString address = line.mid(equals + 1).trimmed().toString();
            return address.isEmpty() ? blank : address;
        }
    }
    return blank;
}

QString SafeFileName(const QString &title)
{
    QString name;
    for (const QChar ch : title.trimmed())
        name += (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':') || ch == QLatin1Char('*')
                 || ch == QLatin1Char('?') || ch == QLatin1Char('"') || ch == QLatin1Char('<') || ch == QLatin1Char('>')
                 || ch == QLatin1Char('|') || ch.unicode() < 32)
            ? QLatin1Char('_')
            : ch;
    while (name.startsWith(QLatin1Char('.')))
        name.replace(0, 1, QLatin1Char('_')); // no hidden files, no "." or ".."
    // A file name holds 255 bytes, ".url" included: cut by bytes, between characters.
    constexpr int MaxNameBytes = 255 - 4;
    // With 84 characters of three bytes each, 252 bytes exceed 251, so one is dropped and 249
    // remain. A surrogate pair is two QChars but one character, so both go together.
    while (name.toUtf8().size() > MaxNameBytes)
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
    return name;
}

bool WriteShortcut(const QString &path, const QString &address)
{
    // WriteWholeFile() gives a result that tests true on failure, hence the negation.
    return !WriteWholeFile(path, "[InternetShortcut]\r\nURL=" + address.toUtf8() + "\r\n");
}

bool InsideFavorites(const QString &path)
{
    const QString root = QFileInfo(FavoritesFolder()).canonicalFilePath();
    const QString target = QFileInfo(path).canonicalFilePath();
    // A missing file has an empty canonical path and counts as outside. The added "/" keeps a
    // sibling such as "Favorites2" from matching, and the root itself does not count as inside.
    return !root.isEmpty() && !target.isEmpty() && target.startsWith(root + QLatin1Char('/'));
}
