#include "PartialFiles.h"

#include "core/desktop/AppPath.h"
#include "core/text/Text.h"
#include "core/desktop/WholeFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
bool running(pid_t pid)
{
    if (pid <= 0)
        return false;
    if (pid == ::getpid())
        return true;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}
}

std::string PartialRecordsFolder()
{
    return DataHome() + "/kestrova-vantorell/Partial";
}

std::string OpenedFilesFolder()
{
    return CacheHome() + "/kestrova-vantorell/Opened";
}

PartialRecord::PartialRecord(const std::string &partialPath, const std::string &recordsFolder)
{
    static std::atomic<int> counter{0};
    const std::string folder = recordsFolder.empty() ? PartialRecordsFolder() : recordsFolder;
    std::error_code error;
    fs::create_directories(folder, error);
    ::chmod(folder.c_str(), 0700);
    m_record = folder + "/" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    std::ofstream out(m_record, std::ios::trunc);
    out << partialPath << '\n';
    if (!out)
        m_record.clear(); // nothing recorded: the file is still removed by its transfer
}

PartialRecord::~PartialRecord()
{
    Forget();
}

void PartialRecord::Forget()
{
    if (!m_record.empty())
        ::unlink(m_record.c_str());
    m_record.clear();
}

int RemoveLeftoverPartials(const std::string &recordsFolder)
{
    const std::string folder = recordsFolder.empty() ? PartialRecordsFolder() : recordsFolder;
    int removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const pid_t pid = static_cast<pid_t>(std::atol(name.substr(0, name.find('-')).c_str()));
        if (running(pid))
            continue;
        const std::string partial = text::Trimmed(ReadSmallFile(it->path().string(), 4096).value_or(""));
        // Only a partial file of ours, named as we name them, is ever removed.
        if (!partial.empty() && partial[0] == '/' && text::EndsWith(partial, PartialEnding)
            && partial.find("/../") == std::string::npos && ::unlink(partial.c_str()) == 0)
            ++removed;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
    return removed;
}

int CleanOpenedFiles(const std::string &folder, std::time_t maxAge)
{
    int removed = 0;
    const std::time_t now = std::time(nullptr);
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || now - info.st_mtime < maxAge)
            continue;
        std::error_code ignored;
        if (fs::remove_all(it->path(), ignored) > 0)
            ++removed;
    }
    return removed;
}
