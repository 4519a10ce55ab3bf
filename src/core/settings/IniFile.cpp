/*
 * Keeps one settings file in memory as sections of key and text pairs, and converts it to and from
 * its INI form. load() cuts the file into lines and passes names through unescapedName() and
 * values through unescapedValue(); save() runs the opposite pair over the whole store. Entries sit
 * in vectors, which hold the order they are written in, with maps from name to position beside
 * them, so vector and map must change together. setValue() changes memory alone and sets the dirty
 * flag, which save() clears once the write has succeeded.
 */
#include "IniFile.h"

#include "core/text/Text.h"
#include "core/desktop/WholeFile.h"

namespace {
constexpr size_t MaxStoreBytes = 64u << 20; // a settings file is never near this

const char hexDigits[] = "0123456789ABCDEF";

// The file's escapes count UTF-16 units, as its other writer does.
std::u16string toUtf16(std::string_view utf8)
{
    std::u16string out;
    for (char32_t cp : text::Decode(utf8)) {
        // Code points past U+FFFF become a surrogate pair: U+1F600 leaves 0xF600, whose top ten
        // bits give 0xD83D and low ten bits 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view units)
{
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        // The length test guards the look at the next unit, so a high half that ends the text
        // falls through to the replacement below.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD; // half a pair cannot be written as UTF-8
        }
        text::Append(out, cp);
    }
    return out;
}

int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads up to maxDigits hex digits from position i and leaves i on the first unit not used. With
// no digit there it returns -1 and i has not moved, which callers rely on to tell a broken escape
// from the value 0.
int readHex(std::u16string_view t, size_t &i, int maxDigits)
{
    int value = 0;
    int digits = 0;
    while (i < t.size() && digits < maxDigits) {
        const int d = hexValue(t[i]);
        if (d < 0)
            break;
        value = value * 16 + d;
        ++i;
        ++digits;
    }
    return digits ? value : -1;
}

// Writes the highest digit first and pads with zeros: 0xE9 with two digits gives "E9", with four
// "00E9".
void appendHex(std::u16string &out, unsigned value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.push_back(char16_t(hexDigits[(value >> shift) & 0xF]));
}

void appendAscii(std::u16string &out, const char *s)
{
    while (*s)
        out.push_back(char16_t(*s++));
}

bool isSpace16(char16_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
}

IniFile::IniFile(std::string path)
    : m_path(std::move(path))
{
}

// Works unit by unit, so a character past U+FFFF becomes two %U groups. Since brackets, '=', '%'
// and blanks are all escaped, load() can look for ']' and '=' in a line without meeting one that
// belongs to a name.
std::string IniFile::escapedName(std::string_view name)
{
    std::u16string out;
    for (const char16_t c : toUtf16(name)) {
        if (c == '/') {
            out.push_back('\\');
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
                   || c == '.') {
            out.push_back(c);
        } else if (c <= 0xFF) {
            out.push_back('%');
            appendHex(out, c, 2);
        } else {
            appendAscii(out, "%U");
            appendHex(out, c, 4);
        }
    }
    return fromUtf16(out);
}

// Undoes escapedName(): "%E9" gives U+00E9 and "%U20AC" gives U+20AC. Surrogate halves from two %U
// groups are joined by the final fromUtf16().
std::string IniFile::unescapedName(std::string_view escapedUtf8)
{
    const std::u16string escaped = toUtf16(escapedUtf8);
    std::u16string out;
    size_t i = 0;
    while (i < escaped.size()) {
        const char16_t ch = escaped[i];
        if (ch == '\\') {
            out.push_back('/');
            ++i;
        } else if (ch == '%' && i + 1 < escaped.size()) {
            size_t j = i + 1;
            const bool wide = escaped[j] == 'U';
            if (wide)
                ++j;
            const int value = readHex(escaped, j, wide ? 4 : 2);
            // A percent sign with no hex digits after it is kept as text. Only that one unit is
            // passed, so a 'U' behind it is copied on the next round.
            if (value < 0) {
                out.push_back(ch);
                ++i;
            } else {
                out.push_back(char16_t(value));
                i = j;
            }
        } else {
            out.push_back(ch);
            ++i;
        }
    }
    return fromUtf16(out);
}

// Produces the text after '=', in a form that unescapedValue() turns back. Line breaks become
// escapes, because load() cuts the file at each '\n' before it looks at quotes.
std::string IniFile::escapedValue(std::string_view textUtf8)
{
    const std::u16string t = toUtf16(textUtf8);
    std::u16string out;
    // A leading '@' marks special values in this format, so it is doubled: "@home" is stored as
    // "@@home" and loses one sign on reading.
    if (!t.empty() && t.front() == '@')
        out.push_back('@');
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    for (const char16_t c : t) {
        // Without quotes a comma would be read as a list separator, and "a,b" would come back as
        // "a, b".
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        // A hex digit right after a \x escape could be taken as part of it by a reader that does
        // not stop at four digits. The flag stays set through a run of such digits: 0x01 followed
        // by "1AG" becomes \x0001\x0031\x0041G.
        if (escapeNextIfHex && hexValue(c) >= 0) {
            appendAscii(out, "\\x");
            appendHex(out, c, 4);
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
        case '\n': appendAscii(out, "\\n"); break;
        case '\r': appendAscii(out, "\\r"); break;
        case '\t': appendAscii(out, "\\t"); break;
        case '"':
        case '\\':
            out.push_back('\\');
            out.push_back(c);
            break;
        default:
            if (c <= 0x1F || c == 0x7F) {
                appendAscii(out, "\\x");
                appendHex(out, c, 4);
                escapeNextIfHex = true;
            } else {
                out.push_back(c);
            }
        }
    }
    // Readers trim every kind of white space around a value, not only blanks.
    if (needsQuotes || (!out.empty() && (isSpace16(out.front()) || isSpace16(out.back()))))
        return "\"" + fromUtf16(out) + "\"";
    return fromUtf16(out);
}

// Goes through the trimmed text once, resolving escapes and dropping quotes, and only then looks
// at the '@' prefixes.
std::optional<std::string> IniFile::unescapedValue(std::string_view raw)
{
    const std::u16string trimmed = toUtf16(text::TrimAscii(raw));
    std::u16string out;
    bool inQuotes = false;
    size_t i = 0;
    while (i < trimmed.size()) {
        const char16_t ch = trimmed[i++];
        if (ch == '"') {
            // Quotes may open and close anywhere in the value; they toggle the state and are not
            // copied. A quote that belongs to the text arrives as \" and is handled by the escape
            // branch.
            inQuotes = !inQuotes;
        } else if (ch == '\\' && i < trimmed.size()) {
            const char16_t next = trimmed[i++];
            switch (next) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'a': out.push_back('\a'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'v': out.push_back('\v'); break;
            case '0': out.push_back(0); break;
            case 'x': {
                // readHex() moves i past the digits it used; \x without a digit adds nothing.
                const int value = readHex(trimmed, i, 4);
                if (value >= 0)
                    out.push_back(char16_t(value));
                break;
            }
            case '\n':
            case '\r':
                break; // a continued line
            default: out.push_back(next);
            }
        } else if (ch == ',' && !inQuotes) {
            // An unquoted comma separates list items in the other writer's form; as text, keep it.
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
            appendAscii(out, ", ");
            while (i < trimmed.size() && trimmed[i] == ' ')
                ++i;
        } else {
            out.push_back(ch);
        }
    }
    std::string value = fromUtf16(out);
    // This test must come before the others: the text "@ByteArray(x)" is stored as
    // "@@ByteArray(x)" and would otherwise not be known as plain text.
    if (text::StartsWith(value, "@@"))
        return value.substr(1);
    // The prefix has 11 characters and the closing bracket one, hence 12: "@ByteArray(abc)" has 15
    // and leaves "abc".
    if (text::StartsWith(value, "@ByteArray(") && text::EndsWith(value, ")"))
        return value.substr(11, value.size() - 12);
    if (text::StartsWith(value, "@") && value.size() > 1 && text::EndsWith(value, ")"))
        return std::nullopt; // a typed value: not one of ours
    return value;
}

// Finds the section or adds an empty one at the end. The reference points into m_sections, so
// adding another section may leave it dangling; do not hold it across a second call.
IniFile::Section &IniFile::section(const std::string &name)
{
    const auto found = m_sectionIndex.find(name);
    if (found != m_sectionIndex.end())
        return m_sections[found->second];
    // The size before the push is the position the new section is about to take.
    m_sectionIndex.emplace(name, m_sections.size());
    m_sections.push_back(Section{name, {}, {}});
    return m_sections.back();
}

// Starts from an empty, unchanged store, so when the file cannot be read lookups give their
// fallbacks and a flush has nothing to write. Comment lines are not kept, and a later save()
// writes without them.
void IniFile::load()
{
    m_sections.clear();
    m_sectionIndex.clear();
    m_dirty = false;
    const std::optional<std::string> content = ReadSmallFile(m_path, MaxStoreBytes);
    if (!content)
        return;
    const std::string_view all(*content);
    Section *current = nullptr;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view line = text::TrimAscii(all.substr(start, end - start));
        // For a last line without '\n' this lands one past the end, which ends the loop.
        start = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // A header with no ']' clears the current section, so the keys below it are skipped
            // rather than added to the section before. A repeated header finds its earlier section
            // again, and the entries merge.
            current = (close != std::string_view::npos && close > 0) ? &section(unescapedName(line.substr(1, close - 1)))
                                                                     : nullptr;
            continue;
        }
        // The first '=' splits the line; later ones belong to the value.
        const size_t equals = line.find('=');
        if (!current || equals == std::string_view::npos || equals == 0)
            continue;
        const std::string key = unescapedName(text::TrimAscii(line.substr(0, equals)));
        const std::optional<std::string> value = unescapedValue(line.substr(equals + 1));
        if (key.empty() || !value)
            continue;
        // For a repeated key the last value wins, but it stays at the place of the first.
        const auto known = current->index.find(key);
        if (known != current->index.end()) {
            current->entries[known->second].second = *value;
        } else {
            current->index.emplace(key, current->entries.size());
            current->entries.emplace_back(key, *value);
        }
    }
}

// Builds the whole text before touching the disk. On failure the dirty flag is left as it was, so
// the next flush of the owning store tries again.
bool IniFile::save()
{
    std::string out;
    for (const Section &s : m_sections) {
        if (s.entries.empty())
            continue;
        out += '[' + escapedName(s.name) + "]\n";
        for (const auto &entry : s.entries)
            out += escapedName(entry.first) + '=' + escapedValue(entry.second) + '\n';
        out += '\n';
    }
    // A path without a slash names a file in the working folder, and there is no folder to make.
    const size_t slash = m_path.rfind('/');
    if (slash != std::string::npos)
        MakePath(m_path.substr(0, slash), 0700);
    if (const std::optional<std::string> failure = WriteWholeFile(m_path, out, 0600)) { // the user's alone
        ReportWriteFailure(m_path, *failure); // the old file stays whole; the user hears of it once
        return false;
    }
    m_dirty = false;
    return true;
}

bool IniFile::contains(const std::string &sectionName, const std::string &key) const
{
    const auto found = m_sectionIndex.find(sectionName);
    return found != m_sectionIndex.end() && m_sections[found->second].index.count(key) > 0;
}

// Looks up without adding anything, unlike section(); a missing section and a missing key both
// give the fallback.
std::string IniFile::value(const std::string &sectionName, const std::string &key, const std::string &fallback) const
{
    const auto found = m_sectionIndex.find(sectionName);
    if (found == m_sectionIndex.end())
        return fallback;
    const Section &s = m_sections[found->second];
    const auto entry = s.index.find(key);
    return entry == s.index.end() ? fallback : s.entries[entry->second].second;
}

// Marks the store dirty even when the new text equals the old. A new key goes to the end of its
// section, a known one keeps its place.
void IniFile::setValue(const std::string &sectionName, const std::string &key, const std::string &value)
{
    Section &s = section(sectionName);
    m_dirty = true;
    const auto entry = s.index.find(key);
    if (entry != s.index.end()) {
        s.entries[entry->second].second = value;
        return;
    }
    s.index.emplace(key, s.entries.size());
    s.entries.emplace_back(key, value);
}

int IniFile::keyCount(const std::string &sectionName) const
{
    const auto found = m_sectionIndex.find(sectionName);
    return found == m_sectionIndex.end() ? 0 : int(m_sections[found->second].entries.size());
}
