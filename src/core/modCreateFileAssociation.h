// Registers the browser with the desktop as the program that opens HTML documents: a
// desktop entry per document class, a shared-mime-info package for the extensions, the
// program as the default handler in mimeapps.list, and the open-in-new-window action.
// Every start writes the same files again; writing twice leaves what writing once left.
#pragma once

#include <QString>
#include <QStringList>

struct ShellFileType {
    QStringList VerbCaptions;
    QStringList VerbCommands; // desktop-entry Exec lines, same order as the captions
    QString Extension;        // a leading "." is added when missing
    QString ClassName;
    QString Description;
    QString ContentType;      // empty: no MIME mapping is written
    QString IconPath;
    qint16 IconIndex = 0;
};

// Writes one file type; failures are ignored.
void RegisterShellFileType(const ShellFileType &type);
// ".HTM", ".HTML" and ".PLG" as HTML documents opened by this program.
void RegisterHtmlAssociations();
// The open-in-new-window action for HTML and MHTML documents; a failed write shows its
// message and the start goes on.
void RegisterOpenNewCommand();

// Where the files go (the desktop's data and config folders of this user).
QString DesktopEntryPath(const QString &className);
QString MimePackagePath(const QString &className);
QString MimeAppsListPath();
// The program's own file and its Exec form with the document path.
QString ProgramFilePath();
QString OpenCommand();

// Sets key=value in a section of an INI-like desktop file, keeping every other line.
QString WithIniValue(const QString &text, const QString &section, const QString &key, const QString &value);
