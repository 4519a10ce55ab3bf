// Files of downloads under way. A transfer writes into "<target>.kvpart" beside its target
// and renames it when complete; a record of each one lets the next start remove what a
// killed program left behind. Files handed to a program to open live in one folder that is
// cleaned of entries older than a day.
#pragma once

#include <ctime>
#include <string>

constexpr const char *PartialEnding = ".kvpart";

class PartialRecord {
public:
    // Records the partial file; the record goes with this object (or with Forget()).
    explicit PartialRecord(const std::string &partialPath, const std::string &recordsFolder = std::string());
    ~PartialRecord();
    PartialRecord(const PartialRecord &) = delete;
    PartialRecord &operator=(const PartialRecord &) = delete;
    void Forget();

private:
    std::string m_record;
};

std::string PartialRecordsFolder();
// Removes the partial files of records whose program is no longer running, and the records.
// Returns how many files were removed.
int RemoveLeftoverPartials(const std::string &recordsFolder = std::string());

std::string OpenedFilesFolder();
// Removes entries of the folder last changed before the given age (in seconds).
int CleanOpenedFiles(const std::string &folder, std::time_t maxAge = 24 * 3600);
