#include "modCreateFileAssociation.h"

#include "AppPath.h"
#include "BuildSetting.h"
#include "MessageBox.h"
#include "WholeFile.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
// Whether this start changed any registration file (the desktop's caches need a refresh then).
bool registrationChanged = false;

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString entryName(const QString &className)
{
    return QStringLiteral("kestrova-vantorell-") + className.toLower().replace(QLatin1Char('_'), QLatin1Char('-'))
        + QStringLiteral(".desktop");
}

bool writeFile(const QString &path, const QString &text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text.toUtf8())
        return true; // already as it should be
    if (const std::optional<QString> failure = WriteWholeFile(path, text.toUtf8())) {
        ReportWriteFailure(path, *failure);
        return false;
    }
    registrationChanged = true;
    return true;
}

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// One argument of an Exec line. Quoted only where the desktop entry rules ask for it (a
// reserved character): some desktop tools (xdg-open of xdg-utils 1.1) cannot read a
// quoted program at all. A "%" is always doubled.
QString execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool needsQuotes = argument.isEmpty()
        || std::any_of(argument.begin(), argument.end(), [](QChar ch) { return reserved.contains(ch); });
    if (!needsQuotes)
        return QString(argument).replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString quoted;
    for (const QChar ch : argument) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') || ch == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += ch;
    }
    return QLatin1Char('"') + quoted.replace(QLatin1Char('%'), QStringLiteral("%%")) + QLatin1Char('"');
}

QString actionId(const QString &caption)
{
    QString id;
    for (const QChar ch : caption.toLower())
        id += ch.isLetterOrNumber() ? ch : QLatin1Char('-');
    return id;
}

bool setDefaultHandler(const QString &contentType, const QString &entry)
{
    const QString path = MimeAppsListPath();
    QString text = readFile(path);
    text = WithIniValue(text, QStringLiteral("Default Applications"), contentType, entry);
    return writeFile(path, text);
}

void refreshCaches()
{
    if (!registrationChanged)
        return; // everything was as it should be: nothing to tell the desktop
    registrationChanged = false;
    // Started and left alone: start-up does not wait for the desktop's caches.
    const QString desktopDatabase = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!desktopDatabase.isEmpty())
        QProcess::startDetached(desktopDatabase, {dataHome() + QStringLiteral("/applications")});
    const QString mimeDatabase = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!mimeDatabase.isEmpty())
        QProcess::startDetached(mimeDatabase, {dataHome() + QStringLiteral("/mime")});
}
}

QString WithIniValue(const QString &text, const QString &section, const QString &key, const QString &value)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    int start = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == header) {
            start = i;
            break;
        }
    const QString entry = key + QLatin1Char('=') + value;
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << header << entry;
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    int end = start + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith(QLatin1Char('[')))
        ++end;
    for (int i = start + 1; i < end; ++i) {
        if (lines[i].section(QLatin1Char('='), 0, 0).trimmed() == key) {
            lines[i] = entry;
            return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
    }
    int insertAt = end;
    while (insertAt > start + 1 && lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    lines.insert(insertAt, entry);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString DesktopEntryPath(const QString &className)
{
    return dataHome() + QStringLiteral("/applications/") + entryName(className);
}

QString MimePackagePath(const QString &className)
{
    return dataHome() + QStringLiteral("/mime/packages/") + entryName(className).replace(QStringLiteral(".desktop"), QStringLiteral(".xml"));
}

QString MimeAppsListPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

QString ProgramFilePath()
{
    return AppPath() + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString OpenCommand()
{
    return execArgument(ProgramFilePath()) + QStringLiteral(" %f");
}

namespace {
void registerShellFileType(const ShellFileType &type, bool makeDefault)
{
    const QString extension = type.Extension.startsWith(QLatin1Char('.')) ? type.Extension
                                                                          : QLatin1Char('.') + type.Extension;
    const QString iconText = type.IconPath + QLatin1Char(',') + QString::number(type.IconIndex);

    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Kestrova Vantorell\n");
    entry += QStringLiteral("Comment=") + type.Description + QLatin1Char('\n');
    if (iconText != QLatin1String(",0"))
        entry += QStringLiteral("Icon=") + type.IconPath + QLatin1Char('\n');
    QStringList actions;
    QString actionGroups;
    for (int i = 0; i < type.VerbCaptions.size() && i < type.VerbCommands.size(); ++i) {
        if (type.VerbCaptions[i].compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0) {
            entry += QStringLiteral("Exec=") + type.VerbCommands[i] + QLatin1Char('\n');
            continue;
        }
        actions << actionId(type.VerbCaptions[i]);
        actionGroups += QStringLiteral("\n[Desktop Action %1]\nName=%2\nExec=%3\n")
                            .arg(actions.last(), type.VerbCaptions[i], type.VerbCommands[i]);
    }
    if (!type.ContentType.isEmpty())
        entry += QStringLiteral("MimeType=") + type.ContentType + QStringLiteral(";\n");
    if (!actions.isEmpty())
        entry += QStringLiteral("Actions=") + actions.join(QLatin1Char(';')) + QStringLiteral(";\n");
    entry += QStringLiteral("NoDisplay=true\nTerminal=false\n") + actionGroups;
    writeFile(DesktopEntryPath(type.ClassName), entry);

    if (type.ContentType.isEmpty())
        return;
    const QString glob = QStringLiteral("*") + extension.toLower();
    writeFile(MimePackagePath(type.ClassName),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"%1\">\n"
                             "    <comment>%2</comment>\n"
                             "    <glob pattern=\"%3\" case-sensitive=\"false\"/>\n"
                             "  </mime-type>\n"
                             "</mime-info>\n")
                  .arg(type.ContentType.toHtmlEscaped(), type.Description.toHtmlEscaped(), glob.toHtmlEscaped()));
    if (makeDefault)
        setDefaultHandler(type.ContentType, entryName(type.ClassName));
}
}

void RegisterShellFileType(const ShellFileType &type)
{
    registerShellFileType(type, true);
}

void RegisterHtmlAssociations()
{
    const struct {
        const char *extension;
        const char *className;
    } types[] = {{".HTM", "HTML_Document_HTM"}, {".HTML", "HTML_Document_HTML"}, {".PLG", "HTML_Document_PLG"}};
    for (const auto &t : types) {
        // All three are text/html: only the last one's claim on it would stand, so it alone
        // is written, and a start that changes nothing leaves the user's files alone.
        const bool last = &t == &types[std::size(types) - 1];
        ShellFileType type;
        type.VerbCaptions = {QStringLiteral("Open")};
        type.VerbCommands = {OpenCommand()};
        type.Extension = QLatin1String(t.extension);
        type.ClassName = QLatin1String(t.className);
        type.Description = QStringLiteral("HTML Document");
        type.ContentType = QStringLiteral("text/html");
        type.IconPath = DataPath() + QStringLiteral("/Images/kestrova-vantorell.svg");
        type.IconIndex = 0;
        registerShellFileType(type, last);
    }
}

void RegisterOpenNewCommand()
{
    // The open-in-new-window action: the program alone, no document.
    const struct {
        const char *className;
        const char *contentTypes;
        const char *message;
    } commands[] = {
        {"htmlfile", "text/html;application/xhtml+xml;",
         "Error: htmlfile\\shell\\opennew\\command - not successful"},
        {"mhtmlfile", "multipart/related;application/x-mimearchive;message/rfc822;",
         "Error: mhtmlfile\\shell\\opennew\\command - not successful"},
    };
    for (const auto &c : commands) {
        const QString entry =
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Kestrova Vantorell\n"
                           "Comment=Web browser with page source, download manager and page tools\n"
                           "Exec=%1\nIcon=%2\nMimeType=%3\nCategories=Network;WebBrowser;\n"
                           "Actions=new-window;\nTerminal=false\n%4\n"
                           "[Desktop Action new-window]\nName=Open in New Window\nExec=%5\n")
                .arg(OpenCommand(), DataPath() + QStringLiteral("/Images/kestrova-vantorell.svg"),
                     QLatin1String(c.contentTypes),
                     QLatin1String(c.className) == QLatin1String("htmlfile") ? QString() : QStringLiteral("NoDisplay=true"),
                     execArgument(ProgramFilePath()));
        const QString path = QLatin1String(c.className) == QLatin1String("htmlfile")
            // An id of its own: the packaged entry is kestrova-vantorell.desktop, and a user
            // entry of the same id would hide it (and its web-link types) from the desktop.
            ? dataHome() + QStringLiteral("/applications/kestrova-vantorell-user.desktop")
            : DesktopEntryPath(QLatin1String(c.className));
        if (!writeFile(path, entry))
            ShowMessage(nullptr, QLatin1String(c.message), ProgramTitle());
    }
    // Start-up writes the HTML types first and these last: the desktop's caches are told
    // once everything is written.
    refreshCaches();
}
