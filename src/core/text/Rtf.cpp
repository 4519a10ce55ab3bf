/*
 * Turns RTF into runs of UTF-8 text with one colour each, and such runs back into RTF. The reader
 * goes through the input once with a stack of group states: plain characters and \' bytes wait in
 * m_bytes until flush() decodes them, while characters named by control words go through
 * emitChar(), which flushes first so that the order holds. Both paths end in text(), which joins
 * neighbours of the same colour. The writer builds the body first, collecting colours on the way,
 * then puts the header and colour table before it. Its output is plain ASCII, so the code page it
 * names does not affect the text.
 */
#include "Rtf.h"

#include <algorithm>
#include <cctype>
#include <glib.h>
#include <unordered_map>

// Only the first five bytes count, so a file with a blank or a byte order mark before the brace is
// taken as plain text. Shorter input is simply unequal.
bool LooksLikeRtf(std::string_view bytes)
{
    return bytes.substr(0, 5) == "{\\rtf";
}

namespace {
// Groups whose content is not text.
bool isSkippedDestination(std::string_view word)
{
    // In a field, fldinst (the instruction) is listed but fldrslt (the result) is not:
    // {\field{\*\fldinst ...}{\fldrslt shown}} gives "shown".
    static const char *const skipped[] = {"fonttbl", "stylesheet", "info", "pict", "header", "footer",
                                          "headerl", "headerr", "footerl", "footerr", "object", "listtable",
                                          "listoverridetable", "rsidtbl", "generator", "themedata",
                                          "colorschememapping", "latentstyles", "datastore", "xmlnstbl",
                                          "filetbl", "revtbl", "fldinst", "footnote", "shp", "nonshppict"};
    return std::any_of(std::begin(skipped), std::end(skipped), [&](const char *name) { return word == name; });
}

// Six bytes are the most g_unichar_to_utf8 writes, and it adds no NUL, so the returned length is
// what ends the text.
void appendUtf8(std::string &out, uint32_t c)
{
    char buffer[8];
    out.append(buffer, g_unichar_to_utf8(c, buffer));
}

// What a brace saves and restores. An opening brace copies the state of the group around it, so
// skip and colourTable hold for nested groups too and end with the group that set them.
struct GroupState {
    int colour = 0;      // index into the colour table, 0 = automatic
    int unicodeSkip = 1; // characters to drop after a \u
    bool skip = false;   // inside a destination we do not show
    bool colourTable = false;
};

// One entry of the colour table; set is false for an entry without components, which stands for
// the automatic colour.
struct Colour {
    bool set = false;
    uint32_t rgb = 0;
};

// Reads one document; the position and all pending state live in the members, so an object serves
// for a single run().
class RtfReader {
public:
    explicit RtfReader(std::string_view rtf) : m_rtf(rtf) {}

    std::vector<TextRun> run()
    {
        // The bottom state stands for the text outside all groups and is never popped, so
        // stack.back() stays valid even with more closing braces than opening ones.
        std::vector<GroupState> stack{GroupState{}};
        while (m_pos < m_rtf.size()) {
            const char c = m_rtf[m_pos];
            if (c == '{') {
                ++m_pos;
                if (stack.size() < 1000) // deeper nesting is read as if flat
                    stack.push_back(stack.back());
                m_pendingSkip = 0;
            } else if (c == '}') {
                ++m_pos;
                // Before the pop, so the waiting bytes get the colour of the group that held them:
                // in {\cf1 a}b the "a" has colour 1 and the "b" the colour from before the brace.
                flush();
                if (stack.back().colourTable)
                    finishColour();
                if (stack.size() > 1)
                    stack.pop_back();
                m_colour = stack.back().colour;
            } else if (c == '\\') {
                controlWord(stack.back());
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the file are only layout; a break in the text is \par, \line or a
                // backslash before the line end.
                ++m_pos;
            } else {
                ++m_pos;
                GroupState &g = stack.back();
                if (g.colourTable) {
                    if (c == ';')
                        finishColour();
                } else if (!g.skip) {
                    if (m_pendingSkip > 0)
                        --m_pendingSkip;
                    else
                        m_bytes += c;
                }
            }
        }
        flush();
        // flush() returns early when no bytes wait, so a high half at the very end of the input is
        // still open here and becomes U+FFFD.
        if (m_highSurrogate)
            emitChar(GroupState{}, 0);
        return std::move(m_runs);
    }

private:
    // Bytes of the file's code page (UTF-8 unless it names one) become UTF-8; what does
    // not convert becomes U+FFFD, nothing is dropped.
    void flush()
    {
        if (m_bytes.empty())
            return;
        std::string decoded;
        if (m_codePage.empty()) {
            gchar *valid = g_utf8_make_valid(m_bytes.data(), gssize(m_bytes.size()));
            decoded = valid;
            g_free(valid);
        } else {
            gsize written = 0;
            // The length is passed back because the converted text may hold NULs, which text()
            // replaces afterwards.
            gchar *converted = g_convert(m_bytes.data(), gssize(m_bytes.size()), "UTF-8", m_codePage.c_str(), nullptr, &written, nullptr);
            if (converted) {
                decoded.assign(converted, written);
                g_free(converted);
            } else {
                for (const char byte : m_bytes) { // one at a time, keeping what converts
                    gchar *one = g_convert(&byte, 1, "UTF-8", m_codePage.c_str(), nullptr, &written, nullptr);
                    if (one)
                        decoded.append(one, written);
                    else
                        appendUtf8(decoded, 0xFFFD);
                    g_free(one);
                }
            }
        }
        m_bytes.clear();
        if (m_highSurrogate) { // a half that no other half followed
            std::string replaced;
            appendUtf8(replaced, 0xFFFD);
            decoded.insert(0, replaced);
            m_highSurrogate = 0;
        }
        text(decoded);
    }

    // Text is collected in runs of one colour. A NUL (raw, \'00 or from the code page) is
    // U+FFFD, as other bytes that are no text: no text view holds a NUL, and GTK refuses a
    // whole insertion that has one.
    void text(std::string t)
    {
        if (t.empty())
            return;
        if (t.find('\0') != std::string::npos) { // one pass: a file of NULs stays linear
            std::string clean;
            clean.reserve(t.size());
            for (const char c : t) {
                if (c)
                    clean.push_back(c);
                else
                    clean.append("\xEF\xBF\xBD");
            }
            t = std::move(clean);
        }
        // Entry 0, and an index outside the table as read so far, give the editor's own colour.
        const Colour colour = m_colour > 0 && size_t(m_colour) < m_colours.size() ? m_colours[m_colour] : Colour{};
        if (m_runs.empty() || m_runs.back().coloured != colour.set || (colour.set && m_runs.back().colour != colour.rgb))
            m_runs.push_back({std::string(), colour.set, colour.rgb});
        m_runs.back().text += t;
    }

    // Closes the current table entry. m_hasColour tells an empty entry (automatic) from
    // \red0\green0\blue0, which is black; a component left out counts as 0.
    void finishColour()
    {
        m_colours.push_back(m_hasColour ? Colour{true, uint32_t(m_red << 16 | m_green << 8 | m_blue)} : Colour{});
        m_red = m_green = m_blue = 0;
        m_hasColour = false;
    }

    // Reads one control symbol or word from its backslash on and changes g, the state of the
    // innermost group. No group is pushed or popped here, so the reference into the stack stays
    // valid.
    void controlWord(GroupState &g)
    {
        ++m_pos; // the backslash
        if (m_pos >= m_rtf.size())
            return;
        const char c = m_rtf[m_pos];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            switch (c) {
            case '\\':
            case '{':
            case '}':
                if (!g.skip && !g.colourTable)
                    m_bytes += c;
                break;
            case '~':
                emitChar(g, 0xA0);
                break;
            case '\'': {
                const int value = hex();
                if (!g.skip && !g.colourTable && value >= 0) {
                    if (m_pendingSkip > 0)
                        --m_pendingSkip;
                    else
                        m_bytes += char(value);
                }
                break;
            }
            case '*':
                g.skip = true; // an optional destination we do not know
                break;
            case '\r':
            case '\n':
                emitChar(g, '\n');
                break;
            default:
                break;
            }
            return;
        }
        const size_t start = m_pos;
        while (m_pos < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[m_pos])) && m_pos - start < 32)
            ++m_pos;
        const std::string_view word = m_rtf.substr(start, m_pos - start);
        bool hasNumber = false;
        long number = 0;
        bool negative = false;
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_rtf.size() && std::isdigit(static_cast<unsigned char>(m_rtf[m_pos]))) {
            // Digits past the tenth are read over but not added, so a 64-bit long cannot overflow.
            if (digits++ < 10)
                number = number * 10 + (m_rtf[m_pos] - '0');
            hasNumber = true;
            ++m_pos;
        }
        if (negative)
            number = -number;
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ')
            ++m_pos; // the delimiter belongs to the word

        // Within the colour table only the three components mean anything, and a missing or too
        // large number is brought into 0 to 255. Nothing here may reach the text.
        if (g.colourTable) {
            const int value = int(std::clamp(number, 0L, 255L));
            if (word == "red")
                m_red = value, m_hasColour = true;
            else if (word == "green")
                m_green = value, m_hasColour = true;
            else if (word == "blue")
                m_blue = value, m_hasColour = true;
            return;
        }
        if (word == "colortbl") {
            flush();
            g.colourTable = true;
        } else if (isSkippedDestination(word)) {
            g.skip = true;
        } else if (g.skip) {
            return;
        } else if (word == "par" || word == "line") {
            emitChar(g, '\n');
        } else if (word == "tab") {
            emitChar(g, '\t');
        } else if (word == "cf") {
            // text() colours by m_colour at the time of the flush, so the bytes before the \cf
            // must go out before it changes.
            flush();
            m_colour = hasNumber ? int(std::clamp(number, 0L, 100000L)) : 0;
            g.colour = m_colour;
        } else if (word == "plain") {
            flush();
            m_colour = g.colour = 0;
        } else if (word == "uc") {
            g.unicodeSkip = int(std::clamp(number, 0L, 10L));
        } else if (word == "u" && hasNumber && number >= -32768 && number <= 65535) {
            // Units above 32767 are usually written as negative numbers: -10179 + 65536 = 55357,
            // which is 0xD83D.
            unicodeUnit(g, uint16_t(number < 0 ? number + 65536 : number));
            m_pendingSkip = g.unicodeSkip;
        } else if (word == "ansicpg" && hasNumber) {
            // Bytes so far belong to the former code page. The probe keeps that page when iconv
            // does not know the new one, as otherwise every later conversion would fail.
            flush();
            const std::string name = "WINDOWS-" + std::to_string(number);
            GIConv probe = g_iconv_open("UTF-8", name.c_str());
            if (probe != reinterpret_cast<GIConv>(-1)) {
                g_iconv_close(probe);
                m_codePage = name;
            }
        } else if (word == "emdash") {
            emitChar(g, 0x2014);
        } else if (word == "endash") {
            emitChar(g, 0x2013);
        } else if (word == "bullet") {
            emitChar(g, 0x2022);
        }
    }

    // \u gives UTF-16 units: a pair of surrogates makes one character, a lone half U+FFFD.
    void unicodeUnit(const GroupState &g, uint16_t unit)
    {
        if (unit >= 0xDC00 && unit < 0xE000 && m_highSurrogate) {
            // For example 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
            // waiting half is cleared before emitChar(), which would else put a U+FFFD in front.
            const uint32_t c = 0x10000 + ((uint32_t(m_highSurrogate) - 0xD800) << 10) + (unit - 0xDC00);
            m_highSurrogate = 0;
            emitChar(g, c);
            return;
        }
        if (unit >= 0xD800 && unit < 0xDC00) {
            emitChar(g, 0); // a high half left waiting is given up
            m_highSurrogate = unit;
            return;
        }
        emitChar(g, unit >= 0xDC00 && unit < 0xE000 ? 0xFFFD : unit);
    }

    // c == 0 only settles a waiting surrogate half.
    void emitChar(const GroupState &g, uint32_t c)
    {
        if (g.skip || g.colourTable)
            return;
        flush();
        m_colour = g.colour;
        std::string t;
        if (m_highSurrogate) {
            appendUtf8(t, 0xFFFD);
            m_highSurrogate = 0;
        }
        if (c)
            appendUtf8(t, c);
        text(t);
    }

    // Reads the two digits after \' and gives 0 to 255, or -1 when one is missing. A valid first
    // digit stays consumed, while the character that is no digit is left for run().
    int hex()
    {
        int value = 0;
        for (int i = 0; i < 2; ++i) {
            if (m_pos >= m_rtf.size() || !std::isxdigit(static_cast<unsigned char>(m_rtf[m_pos])))
                return -1;
            value = value * 16 + g_ascii_xdigit_value(m_rtf[m_pos]);
            ++m_pos;
        }
        return value;
    }

    std::string_view m_rtf;
    size_t m_pos = 0;
    std::string m_codePage; // empty: UTF-8
    // Text not yet decoded, all of one colour and one code page: flush() has to run before
    // m_colour or m_codePage changes.
    std::string m_bytes;
    std::vector<Colour> m_colours;
    std::vector<TextRun> m_runs;
    int m_colour = 0;
    int m_pendingSkip = 0;
    // 0 means none is waiting, as no surrogate has that value.
    uint16_t m_highSurrogate = 0;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_hasColour = false;
};

void appendEscaped(std::string &body, std::string_view text)
{
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte < 0x80) {
            ++p;
            if (byte == '\\' || byte == '{' || byte == '}') {
                body += '\\';
                body += char(byte);
            } else if (byte == '\n') {
                // The line break ends the control word and is ignored on reading; the space after
                // \tab does the same work.
                body += "\\par\n";
            } else if (byte == '\t') {
                body += "\\tab ";
            } else if (byte >= 0x20 && byte < 0x7F) {
                body += char(byte);
            } else { // control characters too, so nothing the text holds is lost
                body += "\\u" + std::to_string(byte) + '?';
            }
            continue;
        }
        gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == gunichar(-1) || c == gunichar(-2)) {
            // Only one byte is passed over, so valid text right after a damaged byte is still
            // found.
            c = 0xFFFD;
            ++p;
        } else {
            p = g_utf8_next_char(p);
        }
        if (c == 0x2028 || c == 0x2029) {
            body += "\\line ";
            continue;
        }
        auto unit = [&body](uint32_t u) { body += "\\u" + std::to_string(int16_t(uint16_t(u))) + '?'; };
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
}
}

std::vector<TextRun> ReadRtf(std::string_view rtf)
{
    return RtfReader(rtf).run();
}

std::string WriteRtf(const std::vector<TextRun> &runs)
{
    // Distinct colours in order of first use. Their indices start at 1, because the table opens
    // with an empty entry for uncoloured text; emplace runs after push_back, so the first colour
    // gets 1.
    std::vector<uint32_t> colours;
    std::unordered_map<uint32_t, size_t> indexOf;
    std::string body;
    size_t current = 0;
    for (const TextRun &run : runs) {
        size_t colour = 0;
        if (run.coloured) {
            auto found = indexOf.find(run.colour);
            if (found == indexOf.end()) {
                colours.push_back(run.colour);
                found = indexOf.emplace(run.colour, colours.size()).first;
            }
            colour = found->second;
        }
        // \cf is written only on a change: red, plain, red gives \cf1, \cf0, \cf1.
        if (colour != current) {
            body += "\\cf" + std::to_string(colour) + ' ';
            current = colour;
        }
        appendEscaped(body, run.text);
    }
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\n{\\colortbl ;";
    // 0xFF8000 becomes \red255\green128\blue0;
    for (const uint32_t c : colours)
        rtf += "\\red" + std::to_string(c >> 16 & 0xFF) + "\\green" + std::to_string(c >> 8 & 0xFF) + "\\blue" + std::to_string(c & 0xFF) + ';';
    rtf += "}\n\\f0\\fs20 " + body + "\n}\n";
    return rtf;
}
