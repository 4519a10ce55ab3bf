// Writing a file whole or not at all, and reading one with a limit. Every file the program
// writes goes through here: the settings stores, desktop entries and MIME packages.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

// Writes bytes to a file beside path, checks every write, syncs it and renames it over
// path. Nothing on success; otherwise the reason ("No space left on device"), with path
// left exactly as it was and nothing left beside it. A new file gets mode (0644 unless
// given), an existing one keeps its own.
std::optional<std::string> WriteWholeFile(const std::string &path, const std::string &bytes,
                                          std::optional<mode_t> mode = std::nullopt);

// The file's bytes, or nothing when it cannot be read, is not a regular file or is larger
// than maxBytes (a FIFO or a device never blocks the reader).
std::optional<std::string> ReadSmallFile(const std::string &path, size_t maxBytes);

// The same, read on a worker thread so the caller's loop goes on meanwhile; done comes on
// the thread's default main context with the bytes, or with why not ("It is not a file.",
// "It is larger than 256 MB.", the system's reason).
struct FileRead {
    std::optional<std::string> bytes;
    std::string why;
};
void ReadSmallFileAsync(const std::string &path, size_t maxBytes, std::function<void(FileRead)> done);

// Makes the folder and its parents (0700 for new ones under the user's config).
bool MakePath(const std::string &folder, mode_t mode = 0755);
// Makes the folder if need be and lets only its owner in (0700), whatever it was before.
bool MakePrivateFolder(const std::string &folder);

// Where a failed save is told to the user: once per file and run. The program sets a
// message box here; without one, the text goes to standard error.
void SetWriteFailureReporter(std::function<void(const std::string &path, const std::string &reason)> reporter);
void ReportWriteFailure(const std::string &path, const std::string &reason);
