#include "modCreateFileAssociation.h"

#include "AppPath.h"
#include "BuildSettings.h"
#include "core/text/Text.h"
#include "WholeFile.h"

#include <algorithm>
#include <glib.h>
#include <glib/gstdio.h>

namespace {
// Whether this start changed any registration file (the desktop's caches need a refresh then).
bool registrationChanged = false;

std::string entryName(const std::string &className)
{
    return "kestrova-vantorell-" + text::ReplaceAll(text::AsciiLower(className), "_", "-") + ".desktop";
}

bool writeFile(const std::string &path, const std::string &content)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || !MakePath(path.substr(0, slash)))
        return false;
    if (const std::optional<std::string> current = ReadSmallFile(path, 1 << 20); current && *current == content)
        return true; // already as it should be
    if (const std::optional<std::string> failure = WriteWholeFile(path, content)) {
        ReportWriteFailure(path, *failure);
        return false;
    }
    registrationChanged = true;
    return true;
}

std::string actionId(const std::string &caption)
{
    std::string id;
    for (const char c : text::AsciiLower(caption))
        id += ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (static_cast<unsigned char>(c) >= 0x80)) ? c : '-';
    return id;
}

bool setDefaultHandler(const std::string &contentType, const std::string &entry)
{
    const std::string path = MimeAppsListPath();
    const std::string current = ReadSmallFile(path, 1 << 20).value_or(std::string());
    return writeFile(path, WithIniValue(current, "Default Applications", contentType, entry));
}

// Started and left alone, without a shell: start-up does not wait for the desktop's caches.
void startDetached(const char *program, const std::string &argument)
{
    gchar *found = g_find_program_in_path(program);
    if (!found)
        return;
    gchar *argv[] = {found, const_cast<gchar *>(argument.c_str()), nullptr};
    g_spawn_async(nullptr, argv, nullptr,
                  GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                  nullptr, nullptr);
    g_free(found);
}

void refreshCaches()
{
    if (!registrationChanged)
        return; // everything was as it should be: nothing to tell the desktop
    registrationChanged = false;
    startDetached("update-desktop-database", DataHome() + "/applications");
    startDetached("update-mime-database", DataHome() + "/mime");
}

std::string iconPath()
{
    return DataPath() + "/icons/hicolor/scalable/apps/org.kestrova.Vantorell.svg";
}

// The entry the package installs: a copy the package manager installed registers through
// it, so that nothing of the user's points at the program once the package is removed.
constexpr const char *PackagedEntry = KV_APPLICATION_ID ".desktop";

// Takes away a registration file an earlier start wrote, when it is there.
void removeFile(const std::string &path)
{
    if (::g_remove(path.c_str()) == 0)
        registrationChanged = true;
}
}

std::string WithIniValue(const std::string &content, const std::string &section, const std::string &key,
                         const std::string &value)
{
    std::vector<std::string> lines = text::Split(content, '\n');
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    const std::string header = "[" + section + "]";
    int start = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (text::Trimmed(lines[i]) == header) {
            start = int(i);
            break;
        }
    const std::string entry = key + "=" + value;
    if (start < 0) {
        if (!lines.empty() && !text::Trimmed(lines.back()).empty())
            lines.emplace_back();
        lines.push_back(header);
        lines.push_back(entry);
        return text::Join(lines, "\n") + "\n";
    }
    size_t end = size_t(start) + 1;
    while (end < lines.size() && !text::StartsWith(text::Trimmed(lines[end]), "["))
        ++end;
    for (size_t i = size_t(start) + 1; i < end; ++i) {
        if (text::Trimmed(lines[i].substr(0, lines[i].find('='))) == key) {
            lines[i] = entry;
            return text::Join(lines, "\n") + "\n";
        }
    }
    size_t insertAt = end;
    while (insertAt > size_t(start) + 1 && text::Trimmed(lines[insertAt - 1]).empty())
        --insertAt;
    lines.insert(lines.begin() + long(insertAt), entry);
    return text::Join(lines, "\n") + "\n";
}

std::string DesktopEntryPath(const std::string &className)
{
    return DataHome() + "/applications/" + entryName(className);
}

std::string MimePackagePath(const std::string &className)
{
    return DataHome() + "/mime/packages/" + text::ReplaceAll(entryName(className), ".desktop", ".xml");
}

std::string MimeAppsListPath()
{
    return ConfigHome() + "/mimeapps.list";
}

// Quoted only where the desktop entry rules ask for it (a reserved character): some
// desktop tools (xdg-open of xdg-utils 1.1) cannot read a quoted program at all. A "%" is
// always doubled.
std::string ExecArgument(const std::string &argument)
{
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    const bool needsQuotes =
        argument.empty() || std::any_of(argument.begin(), argument.end(), [](char c) { return reserved.find(c) != std::string::npos; });
    if (!needsQuotes)
        return text::ReplaceAll(argument, "%", "%%");
    std::string quoted;
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return "\"" + text::ReplaceAll(quoted, "%", "%%") + "\"";
}

std::string OpenCommand()
{
    return ExecArgument(ProgramFile()) + " %f";
}

namespace {
// The desktop skips an entry whose program is gone (a build folder removed), rather than
// failing to open the file with it.
std::string tryExecLine()
{
    std::string path;
    for (char c : ProgramFile())
        path += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return "TryExec=" + path + "\n";
}

// Whether shared-mime-info already gives that glob to the type.
bool knownGlob(const std::string &glob, const std::string &contentType)
{
    return contentType == "text/html" && (glob == "*.htm" || glob == "*.html");
}

void registerShellFileType(const ShellFileType &type, bool makeDefault)
{
    const std::string extension = text::StartsWith(type.Extension, ".") ? type.Extension : "." + type.Extension;
    std::string entry = "[Desktop Entry]\nType=Application\nName=Kestrova Vantorell\n";
    entry += "Comment=" + type.Description + "\n";
    entry += tryExecLine();
    if (!(type.IconPath.empty() && type.IconIndex == 0))
        entry += "Icon=" + type.IconPath + "\n";
    std::vector<std::string> actions;
    std::string actionGroups;
    for (size_t i = 0; i < type.VerbCaptions.size() && i < type.VerbCommands.size(); ++i) {
        if (text::EqualsIgnoringAsciiCase(type.VerbCaptions[i], "Open")) {
            entry += "Exec=" + type.VerbCommands[i] + "\n";
            continue;
        }
        actions.push_back(actionId(type.VerbCaptions[i]));
        actionGroups += "\n[Desktop Action " + actions.back() + "]\nName=" + type.VerbCaptions[i] + "\nExec="
            + type.VerbCommands[i] + "\n";
    }
    if (!type.ContentType.empty())
        entry += "MimeType=" + type.ContentType + ";\n";
    if (!actions.empty())
        entry += "Actions=" + text::Join(actions, ";") + ";\n";
    entry += "NoDisplay=true\nTerminal=false\n" + actionGroups;
    const bool packaged = IsPackageManaged();
    if (packaged)
        removeFile(DesktopEntryPath(type.ClassName)); // the packaged entry opens the type
    else
        writeFile(DesktopEntryPath(type.ClassName), entry);

    if (type.ContentType.empty())
        return;
    // A glob of ours only where the desktop's MIME database lacks it, and no description: the
    // type's own, in every language, stays (*.htm and *.html are text/html there already).
    const std::string glob = "*" + text::AsciiLower(extension);
    if (knownGlob(glob, type.ContentType)) {
        removeFile(MimePackagePath(type.ClassName)); // what an older release wrote for it
    } else {
        writeFile(MimePackagePath(type.ClassName),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                  "  <mime-type type=\"" + text::HtmlEscaped(type.ContentType) + "\">\n"
                  "    <glob pattern=\"" + text::HtmlEscaped(glob) + "\" case-sensitive=\"false\"/>\n"
                  "  </mime-type>\n"
                  "</mime-info>\n");
    }
    if (makeDefault)
        setDefaultHandler(type.ContentType, packaged ? PackagedEntry : entryName(type.ClassName));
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
        type.VerbCaptions = {"Open"};
        type.VerbCommands = {OpenCommand()};
        type.Extension = t.extension;
        type.ClassName = t.className;
        type.Description = "HTML Document";
        type.ContentType = "text/html";
        type.IconPath = iconPath();
        registerShellFileType(type, last);
    }
}

void RegisterOpenNewCommand(const std::function<void(const std::string &)> &report)
{
    const struct {
        const char *className;
        const char *contentTypes;
        const char *message;
    } commands[] = {
        {"htmlfile", "text/html;application/xhtml+xml;", "Error: htmlfile\\shell\\opennew\\command - not successful"},
        // Web archives; e-mail files (message/rfc822) are the mail program's.
        {"mhtmlfile", "multipart/related;application/x-mimearchive;",
         "Error: mhtmlfile\\shell\\opennew\\command - not successful"},
    };
    const bool packaged = IsPackageManaged();
    for (const auto &c : commands) {
        const bool html = std::string(c.className) == "htmlfile";
        // Never shown in the menu: the program's own menu entry is the packaged one, or none
        // for a copy of the user's, which is started from where it lies.
        const std::string entry = "[Desktop Entry]\nType=Application\nName=Kestrova Vantorell\n"
                                  "Comment=Web browser with page source, download manager and page tools\n" + tryExecLine() +
                                  "Exec=" + OpenCommand() + "\nIcon=" + iconPath() + "\nMimeType=" + c.contentTypes
            + "\nCategories=Network;WebBrowser;\nActions=new-window;\nTerminal=false\nNoDisplay=true"
            + "\n\n[Desktop Action new-window]\nName=Open in New Window\nExec=" + ExecArgument(ProgramFile()) + "\n";
        // An id of its own for the HTML entry: the packaged entry is the program's id,
        // and a user entry of the same id would hide it from the desktop.
        const std::string path =
            html ? DataHome() + "/applications/kestrova-vantorell-user.desktop" : DesktopEntryPath(c.className);
        if (packaged) {
            removeFile(path); // the packaged entry carries the action
            continue;
        }
        if (!writeFile(path, entry) && report)
            report(c.message);
    }
    if (packaged)
        setDefaultHandler("application/xhtml+xml", PackagedEntry);
    // Start-up writes the HTML types first and these last: the desktop's caches are told
    // once everything is written.
    refreshCaches();
}
