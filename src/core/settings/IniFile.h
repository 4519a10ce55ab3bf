// One settings file: sections of key = text lines, in the INI form releases up to
// 1.0.6 wrote (percent-escaped section and key names, quoted and backslash-escaped values),
// so files they left read and write back the same.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class IniFile {
public:
    explicit IniFile(std::string path);

    // Reads the file; a missing file is an empty store and unreadable lines are skipped.
    void load();
    // Replaces the file whole (written beside it, then renamed over it).
    bool save();

    bool contains(const std::string &section, const std::string &key) const;
    std::string value(const std::string &section, const std::string &key, const std::string &fallback) const;
    void setValue(const std::string &section, const std::string &key, const std::string &text);
    int keyCount(const std::string &section) const;
    bool isDirty() const { return m_dirty; }
    const std::string &path() const { return m_path; }

    // The text forms, shared with the tests.
    static std::string escapedName(std::string_view name);
    static std::string unescapedName(std::string_view escaped);
    static std::string escapedValue(std::string_view text);
    // Nothing when the stored value is not a text (a typed value of another writer).
    static std::optional<std::string> unescapedValue(std::string_view raw);

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::unordered_map<std::string, size_t> index;
    };
    Section &section(const std::string &name);

    std::string m_path;
    std::vector<Section> m_sections;
    std::unordered_map<std::string, size_t> m_sectionIndex;
    bool m_dirty = false;
};
