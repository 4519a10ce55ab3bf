/*
 * Keeps an INI file in memory as ordered sections of key and text pairs, reading and writing
 * escapes in the style of QSettings. load splits the file into lines and decodes names and values;
 * save encodes them again and writes the whole file. Each section and key is found through a hash
 * from its name to its position in a list, so lists and hashes must change together. Nothing
 * reaches the disk until save is called, and m_dirty stays set until a write succeeds or load
 * starts afresh.
 */
#include "IniFile.h"

#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {
const char hexDigits[] = "0123456789ABCDEF";

// Gives -1 for anything but an ASCII hex digit, which both the reader and the value escaping use
// as their test.
int hexValue(QChar ch)
{
    const ushort c = ch.unicode();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads up to maxDigits hex digits at text[i]; returns the value and moves i past them.
int readHex(QStringView text, int &i, int maxDigits)
{
    int value = 0;
    int digits = 0;
    while (i < text.size() && digits < maxDigits) {
        const int d = hexValue(text[i]);
        if (d < 0)
            break;
        value = value * 16 + d;
        ++i;
        ++digits;
    }
    // With no digit at all the result is -1 and i has not moved, so callers can tell it from a
    // real zero.
    return digits ? value : -1;
}

void appendHex(QString &out, uint value, int digits)
{
    // Highest digit first, padded with zeros: 0x1F with four digits gives 001F.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += QLatin1Char(hexDigits[(value >> shift) & 0xF]);
}
}

IniFile::IniFile(const QString &path)
    : m_path(path)
{
}

// Reduces a name to letters, digits and a few marks: "a/b c" becomes a\b%20c, and U+20AC becomes
// %U20AC. Since "%", "\", "=" and "]" are themselves escaped, unescapedName can restore the name
// and load can split the line at the first "=".
QString IniFile::escapedName(const QString &name)
{
    QString out;
    out.reserve(name.size() * 3 / 2);
    for (const QChar ch : name) {
        const ushort c = ch.unicode();
        if (c == '/') {
            out += QLatin1Char('\\');
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                   || c == '-' || c == '.') {
            out += ch;
        } else if (c <= 0xFF) {
            out += QLatin1Char('%');
            appendHex(out, c, 2);
        } else {
            out += QLatin1String("%U");
            appendHex(out, c, 4);
        }
    }
    return out;
}

QString IniFile::unescapedName(QStringView escaped)
{
    QString out;
    out.reserve(escaped.size());
    int i = 0;
    while (i < escaped.size()) {
        const QChar ch = escaped[i];
        if (ch == QLatin1Char('\\')) {
            out += QLatin1Char('/');
            ++i;
        } else if (ch == QLatin1Char('%') && i + 1 < escaped.size()) {
            int j = i + 1;
            // "U" is no hex digit, so it cannot be confused with the start of a two-digit escape.
            const bool wide = escaped[j] == QLatin1Char('U');
            if (wide)
                ++j;
            const int value = readHex(escaped, j, wide ? 4 : 2);
            if (value < 0) {
                // A "%" without hex digits after it stands for itself; only that one character is
                // consumed and the rest is read as ordinary text.
                out += ch;
                ++i;
            } else {
                out += QChar(ushort(value));
                i = j;
            }
        } else {
            out += ch;
            ++i;
        }
    }
    return out;
}

namespace {
// The file's own white space only: a value may begin or end with any other kind.
QStringView asciiTrimmed(QStringView text)
{
    // The range from tab to carriage return also takes the "\r" that a CRLF line keeps after being
    // split at "\n".
    auto isAsciiSpace = [](QChar ch) { return ch.unicode() == ' ' || (ch.unicode() >= '\t' && ch.unicode() <= '\r'); };
    while (!text.isEmpty() && isAsciiSpace(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isAsciiSpace(text.back()))
        text.chop(1);
    return text;
}
}

QString IniFile::escapedValue(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    // A leading "@" is doubled because unescapedValue gives that sign a special meaning; it takes
    // one off again.
    if (text.startsWith(QLatin1Char('@')))
        out += QLatin1Char('@');
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    for (const QChar ch : text) {
        const ushort c = ch.unicode();
        // Quotes keep these characters as text. An unquoted comma, for one, would be read back
        // with its spacing changed: a,b as "a, b".
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        // A \x escape has no end mark, so a hex digit directly after one is escaped too: U+0001
        // followed by "A" becomes \x0001\x0041. The flag stays set over a run of such digits and
        // falls at the first other character.
        if (escapeNextIfHex && hexValue(ch) >= 0) {
            out += QLatin1String("\\x");
            appendHex(out, c, 4);
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
        // Line breaks must not be written raw, since load takes each line as an entry of its own.
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '"':
        case '\\':
            out += QLatin1Char('\\');
            out += ch;
            break;
        default:
            if (c <= 0x1F || c == 0x7F) {
                out += QLatin1String("\\x");
                appendHex(out, c, 4);
                escapeNextIfHex = true;
            } else {
                out += ch;
            }
        }
    }
    // Readers trim every kind of white space around a value, not only blanks.
    if (needsQuotes || (!out.isEmpty() && (out.front().isSpace() || out.back().isSpace())))
        return QLatin1Char('"') + out + QLatin1Char('"');
    return out;
}

// Decodes in one pass, then looks at the "@" forms on the decoded text. An empty optional means
// the value is of a kind not handled here, which differs from an empty text.
std::optional<QString> IniFile::unescapedValue(QStringView raw)
{
    const QStringView trimmed = asciiTrimmed(raw);
    QString out;
    out.reserve(trimmed.size());
    bool inQuotes = false;
    int i = 0;
    while (i < trimmed.size()) {
        const QChar ch = trimmed[i++];
        if (ch == QLatin1Char('"')) {
            // Quotes only switch the comma handling and are dropped, so quoted and bare pieces run
            // together into one text.
            inQuotes = !inQuotes;
        } else if (ch == QLatin1Char('\\') && i < trimmed.size()) {
            const QChar next = trimmed[i++];
            switch (next.unicode()) {
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            case 'a': out += QLatin1Char('\a'); break;
            case 'b': out += QLatin1Char('\b'); break;
            case 'f': out += QLatin1Char('\f'); break;
            case 'v': out += QLatin1Char('\v'); break;
            case '0': out += QChar(0); break;
            case 'x': {
                // At most four digits are taken; \x without any adds nothing.
                const int value = readHex(trimmed, i, 4);
                if (value >= 0)
                    out += QChar(ushort(value));
                break;
            }
            case '\n':
            case '\r':
                break; // a continued line
            default: out += next;
            }
        } else if (ch == QLatin1Char(',') && !inQuotes) {
            // An unquoted comma separates list items in QSettings' form; as text, keep it.
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            // Blanks on both sides of the comma shrink to this one form: "a ,  b" becomes "a, b".
            out += QLatin1String(", ");
            while (i < trimmed.size() && trimmed[i] == QLatin1Char(' '))
                ++i;
        } else {
            out += ch;
        }
    }
    // Must come before the other "@" tests: a stored "@@ByteArray(x)" is the plain text
    // "@ByteArray(x)", not a byte array.
    if (out.startsWith(QLatin1String("@@")))
        return out.mid(1);
    // The prefix has 11 characters and the closing bracket is the twelfth to drop:
    // "@ByteArray(abc)" has 15, leaving the 3 of "abc".
    if (out.startsWith(QLatin1String("@ByteArray(")) && out.endsWith(QLatin1Char(')')))
        return out.mid(11, out.size() - 12);
    // Only a text that also ends in ")" counts as typed, so "@home" is returned as it stands.
    if (out.startsWith(QLatin1Char('@')) && out.size() > 1 && out.endsWith(QLatin1Char(')')))
        return std::nullopt; // a typed value: not one of ours
    return out;
}

// Finds the section or appends an empty one. The reference may dangle once another section is
// appended, so don't hold it across a further call with a new name.
IniFile::Section &IniFile::section(const QString &name)
{
    const auto found = m_sectionIndex.constFind(name);
    if (found != m_sectionIndex.constEnd())
        return m_sections[*found];
    // The size before the append is the position the new section is about to take.
    m_sectionIndex.insert(name, m_sections.size());
    m_sections.append(Section{name, {}, {}});
    return m_sections.last();
}

void IniFile::load()
{
    // Emptied before the file is opened, so a file that cannot be read leaves an empty store, not
    // the previous content.
    m_sections.clear();
    m_sectionIndex.clear();
    m_dirty = false;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    Section *current = nullptr;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QStringView line = asciiTrimmed(QStringView(text).mid(start, end - start));
        start = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without "]" clears the current section, and the entries below it are
            // skipped until the next good header. A section name that comes twice continues the
            // first one.
            current = close > 0 ? &section(unescapedName(line.mid(1, close - 1))) : nullptr;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips entries before the first header, lines without "=" and lines with nothing in front
        // of it.
        if (!current || equals <= 0)
            continue;
        const QString key = unescapedName(line.left(equals).trimmed());
        const std::optional<QString> value = unescapedValue(line.mid(equals + 1));
        if (key.isEmpty() || !value)
            continue;
        const auto known = current->index.constFind(key);
        if (known != current->index.constEnd()) {
            // For a repeated key the last value wins, but the entry keeps its first place in the
            // order.
            current->entries[*known].second = *value;
        } else {
            current->index.insert(key, current->entries.size());
            current->entries.append({key, *value});
        }
    }
}

// Writes from memory only, so comments and lines that load skipped do not appear in the new file.
bool IniFile::save()
{
    QString text;
    for (const Section &s : m_sections) {
        // Sections without entries are left out, so one that was merely created does not survive a
        // save and load.
        if (s.entries.isEmpty())
            continue;
        text += QLatin1Char('[') + escapedName(s.name) + QLatin1String("]\n");
        for (const auto &entry : s.entries)
            text += escapedName(entry.first) + QLatin1Char('=') + escapedValue(entry.second) + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    // The folder may not exist yet at the first save.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (const std::optional<QString> failure = WriteWholeFile(m_path, text.toUtf8())) {
        ReportWriteFailure(m_path, *failure); // the old file stays whole; the user hears of it once
        // m_dirty is still as it was, so unsaved changes remain marked after a failure.
        return false;
    }
    m_dirty = false;
    return true;
}

bool IniFile::contains(const QString &sectionName, const QString &key) const
{
    const auto found = m_sectionIndex.constFind(sectionName);
    return found != m_sectionIndex.constEnd() && m_sections[*found].index.contains(key);
}

// The fallback is for a missing section or key only; a stored empty text is returned as it is.
// Looking up goes through the hashes and creates nothing.
QString IniFile::value(const QString &sectionName, const QString &key, const QString &fallback) const
{
    const auto found = m_sectionIndex.constFind(sectionName);
    if (found == m_sectionIndex.constEnd())
        return fallback;
    const Section &s = m_sections[*found];
    const auto entry = s.index.constFind(key);
    return entry == s.index.constEnd() ? fallback : s.entries[*entry].second;
}

void IniFile::setValue(const QString &sectionName, const QString &key, const QString &text)
{
    Section &s = section(sectionName);
    // Set even when the new text equals the old one.
    m_dirty = true;
    const auto entry = s.index.constFind(key);
    if (entry != s.index.constEnd()) {
        s.entries[*entry].second = text;
        return;
    }
    // The index entry must be made before the append, while the size still equals the new entry's
    // position.
    s.index.insert(key, s.entries.size());
    s.entries.append({key, text});
}

int IniFile::keyCount(const QString &sectionName) const
{
    const auto found = m_sectionIndex.constFind(sectionName);
    return found == m_sectionIndex.constEnd() ? 0 : m_sections[*found].entries.size();
}
