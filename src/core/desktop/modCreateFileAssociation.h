// Registers the browser with the desktop as the program that opens HTML documents: a
// desktop entry per document class, a shared-mime-info package for the extensions, the
// program as the default handler in mimeapps.list, and the open-in-new-window action.
// Every start writes the same files again; writing twice leaves what writing once left.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ShellFileType {
    std::vector<std::string> VerbCaptions;
    std::vector<std::string> VerbCommands; // desktop-entry Exec lines, same order as the captions
    std::string Extension;                 // a leading "." is added when missing
    std::string ClassName;
    std::string Description;
    std::string ContentType; // empty: no MIME mapping is written
    std::string IconPath;
    int16_t IconIndex = 0;
};

// Writes one file type; failures are ignored.
void RegisterShellFileType(const ShellFileType &type);
// ".HTM", ".HTML" and ".PLG" as HTML documents opened by this program.
void RegisterHtmlAssociations();
// The open-in-new-window action for HTML and MHTML documents; a failed write is told to
// `report` with its message and the start goes on.
void RegisterOpenNewCommand(const std::function<void(const std::string &message)> &report);

// Where the files go (the desktop's data and config folders of this user).
std::string DesktopEntryPath(const std::string &className);
std::string MimePackagePath(const std::string &className);
std::string MimeAppsListPath();
// The program's Exec form with the document path.
std::string OpenCommand();
// One argument of an Exec line, quoted where the desktop entry rules ask for it.
std::string ExecArgument(const std::string &argument);

// Sets key=value in a section of an INI-like desktop file, keeping every other line.
std::string WithIniValue(const std::string &text, const std::string &section, const std::string &key,
                         const std::string &value);
