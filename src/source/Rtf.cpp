/*
 * Turns RTF bytes into a coloured QTextDocument and back. Reading is one forward pass: text bytes
 * gather in m_bytes, flush() decodes them, text() appends the result to one long string and notes
 * where each colour starts, and writeRuns() fills the document at the end. A stack of group states
 * says which colour holds and what is skipped. Waiting bytes take the colour and code page in
 * force when they are flushed, so flush() has to come before a change of either. Writing walks the
 * paragraphs first, then puts the colour table it gathered in front.
 */
#include "Rtf.h"

#include <QColor>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

// Only the very first bytes count: a space or byte order mark before the brace makes the input
// plain text.
bool LooksLikeRtf(const QByteArray &bytes)
{
    return bytes.startsWith("{\\rtf");
}

namespace {
// Groups whose content is not text.
bool isSkippedDestination(const QByteArray &word)
{
    static const char *const skipped[] = {"fonttbl", "stylesheet", "info", "pict", "header", "footer",
                                          "headerl", "headerr", "footerl", "footerr", "object", "listtable",
                                          "listoverridetable", "rsidtbl", "generator", "themedata",
                                          "colorschememapping", "latentstyles", "datastore", "xmlnstbl",
                                          "filetbl", "revtbl", "fldinst", "footnote", "shp", "nonshppict"};
    for (const char *name : skipped)
        if (word == name)
            return true;
    return false;
}

// An opening brace copies the state on top and a closing brace drops the copy, so a group inherits
// its surroundings and what it sets ends with it.
struct GroupState {
    int colour = 0;      // index into the colour table, 0 = automatic
    int unicodeSkip = 1; // characters to drop after a \u
    bool skip = false;   // inside a destination we do not show
    bool colourTable = false;
};

// Made for a single run(): position, text and colour table are not reset. The bytes are held by
// reference and must outlive the reader.
class RtfReader {
public:
    RtfReader(const QByteArray &rtf, QTextDocument *document)
        : m_rtf(rtf)
        , m_cursor(document)
        , m_decoder(QStringDecoder::System)
    {
    }

    void run()
    {
        QVector<GroupState> stack{GroupState{}};
        while (m_pos < m_rtf.size()) {
            const char c = m_rtf[m_pos];
            if (c == '{') {
                ++m_pos;
                if (stack.size() < 1000) // deeper nesting is read as if flat
                    stack.append(stack.last());
                m_pendingSkip = 0;
            } else if (c == '}') {
                ++m_pos;
                // Before the pop: the waiting bytes still belong to the colour of the group that
                // ends.
                flush();
                if (stack.last().colourTable)
                    finishColour();
                // A surplus closing brace leaves the bottom state in place, so stack.last() stays
                // valid.
                if (stack.size() > 1)
                    stack.removeLast();
                m_colour = stack.last().colour;
            } else if (c == '\\') {
                controlWord(stack.last());
            } else if (c == '\r' || c == '\n') {
                ++m_pos;
            } else {
                ++m_pos;
                GroupState &g = stack.last();
                if (g.colourTable) {
                    if (c == ';')
                        finishColour();
                } else if (!g.skip) {
                    if (m_pendingSkip > 0)
                        --m_pendingSkip;
                    else
                        m_bytes.append(c);
                }
            }
        }
        // Text at the very end, or in a group left unclosed, is still waiting here.
        flush();
        writeRuns();
    }

private:
    void flush()
    {
        if (m_bytes.isEmpty())
            return;
        // Bytes are decoded together, so a character of several bytes written as successive \'hh
        // escapes comes out whole.
        text(m_decoder.decode(m_bytes));
        m_bytes.clear();
    }

    // Text is collected in runs of one colour and goes into the document once, at the end:
    // inserting piece by piece costs time and memory that grow faster than the file.
    void text(const QString &t)
    {
        if (t.isEmpty())
            return;
        // An index of 0, below 0 or beyond the table gives an invalid QColor, which writeRuns()
        // leaves as the default colour.
        const QColor colour = m_colour > 0 && m_colour < m_colours.size() ? m_colours[m_colour] : QColor();
        if (m_runs.isEmpty() || m_runs.last().colour != colour)
            m_runs.append({m_text.size(), colour});
        m_text += t;
    }

    void writeRuns()
    {
        // One edit block: the cursor does not lay out the paragraph after every run.
        m_cursor.beginEditBlock();
        // A run stores only its start and ends where the next begins: "ab" in red, then "cd" in
        // blue, start at 0 and 2 and are cut as 0 to 2 and 2 to 4.
        for (qsizetype i = 0; i < m_runs.size(); ++i) {
            const qsizetype end = i + 1 < m_runs.size() ? m_runs[i + 1].start : m_text.size();
            QTextCharFormat format;
            if (m_runs[i].colour.isValid())
                format.setForeground(m_runs[i].colour);
            m_cursor.insertText(m_text.mid(m_runs[i].start, end - m_runs[i].start), format);
        }
        m_cursor.endEditBlock();
    }

    void finishColour()
    {
        // Called at each semicolon and again at the table's closing brace: for ";\red255;" it adds
        // an automatic entry at index 0, red at 1 and, at the brace, another automatic one at 2.
        m_colours.append(m_hasColour ? QColor(m_red, m_green, m_blue) : QColor());
        m_red = m_green = m_blue = 0;
        m_hasColour = false;
    }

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
                    m_bytes.append(c);
                break;
            case '~':
                if (!g.skip)
                    emitChar(g, QChar(0xA0));
                break;
            case '\'': {
                // \'e9 gives 233, a byte in the file's code page, so it waits with the plain text
                // and counts as one fallback character. Bad digits give -1 and add nothing.
                const int value = hex(2);
                if (!g.skip && !g.colourTable && value >= 0) {
                    if (m_pendingSkip > 0)
                        --m_pendingSkip;
                    else
                        m_bytes.append(char(value));
                }
                break;
            }
            case '*':
                g.skip = true; // an optional destination we do not know
                break;
            case '\r':
            case '\n':
                if (!g.skip)
                    emitChar(g, QChar('\n'));
                break;
            default:
                break;
            }
            return;
        }
        const int start = m_pos;
        while (m_pos < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[m_pos])) && m_pos - start < 32)
            ++m_pos;
        const QByteArray word = m_rtf.mid(start, m_pos - start);
        bool hasNumber = false;
        long number = 0;
        bool negative = false;
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_rtf.size() && std::isdigit(static_cast<unsigned char>(m_rtf[m_pos]))) {
            // Digits after the tenth are consumed but not added, which bounds the number and keeps
            // them out of the text.
            if (digits++ < 10)
                number = number * 10 + (m_rtf[m_pos] - '0');
            hasNumber = true;
            ++m_pos;
        }
        if (negative)
            number = -number;
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ')
            ++m_pos; // the delimiter belongs to the word

        // Inside the colour table only the three components count. Any one of them makes the entry
        // a real colour, with 0 for those not given.
        if (g.colourTable) {
            if (word == "red") m_red = int(qBound(0L, number, 255L)), m_hasColour = true;
            else if (word == "green") m_green = int(qBound(0L, number, 255L)), m_hasColour = true;
            else if (word == "blue") m_blue = int(qBound(0L, number, 255L)), m_hasColour = true;
            return;
        }
        if (word == "colortbl") {
            flush();
            g.colourTable = true;
        } else if (isSkippedDestination(word)) {
            g.skip = true;
        } else if (g.skip) {
            // The words below act on text or its look, so a skipped group ignores them. The colour
            // table is tested earlier and is read even there.
            return;
        } else if (word == "par" || word == "line") {
            emitChar(g, QChar('\n'));
        } else if (word == "tab") {
            emitChar(g, QChar('\t'));
        } else if (word == "cf") {
            flush();
            m_colour = hasNumber ? int(number) : 0;
            // Kept in the group too, so that the end of an inner group can bring this colour back.
            g.colour = m_colour;
        } else if (word == "plain") {
            flush();
            m_colour = g.colour = 0;
        } else if (word == "uc") {
            g.unicodeSkip = int(qBound(0L, number, 10L));
        } else if (word == "u" && hasNumber && number >= -32768 && number <= 65535) {
            emitChar(g, QChar(ushort(number < 0 ? number + 65536 : number)));
            m_pendingSkip = g.unicodeSkip;
        } else if (word == "ansicpg" && hasNumber) {
            // The waiting bytes are decoded in the old code page first. An unknown page leaves the
            // decoder as it was.
            flush();
            const QByteArray name = "windows-" + QByteArray::number(number);
            QStringDecoder decoder(name.constData());
            if (decoder.isValid())
                m_decoder = std::move(decoder);
        } else if (word == "emdash") {
            emitChar(g, QChar(0x2014));
        } else if (word == "endash") {
            emitChar(g, QChar(0x2013));
        } else if (word == "bullet") {
            emitChar(g, QChar(0x2022));
        }
    }

    // Adds a character that is already Unicode, past the decoder. The flush puts the waiting bytes
    // before it, or the order of the text would change.
    void emitChar(const GroupState &g, QChar ch)
    {
        if (g.skip)
            return;
        flush();
        if (m_colour != g.colour)
            m_colour = g.colour;
        text(QString(ch));
    }

    // Returns -1 at the end of the input or at a character that is no hex digit, which stays
    // unread and is then taken as ordinary input.
    int hex(int digits)
    {
        int value = 0;
        for (int i = 0; i < digits; ++i) {
            if (m_pos >= m_rtf.size())
                return -1;
            const int d = QByteArray(1, m_rtf[m_pos]).toInt(nullptr, 16);
            if (!std::isxdigit(static_cast<unsigned char>(m_rtf[m_pos])))
                return -1;
            value = value * 16 + d;
            ++m_pos;
        }
        return value;
    }

    const QByteArray &m_rtf;
    int m_pos = 0;
    QTextCursor m_cursor;
    QStringDecoder m_decoder;
    QByteArray m_bytes;
    QVector<QColor> m_colours;
    struct Run {
        qsizetype start;
        QColor colour;
    };
    QString m_text;
    QVector<Run> m_runs;
    int m_colour = 0;
    int m_pendingSkip = 0;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_hasColour = false;
};
}

void ReadRtf(const QByteArray &rtf, QTextDocument *document)
{
    // The caller's setting is put back after the load, so the inserted text itself is not an undo
    // step.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false); // also clears the document's undo history
    document->clear();
    RtfReader(rtf, document).run();
    document->setUndoRedoEnabled(undo);
}

QByteArray WriteRtf(const QTextDocument &document)
{
    QVector<QColor> colours;
    // Numbers start at 1 because the table written below opens with an empty entry, index 0, for
    // automatic: the first colour met becomes \cf1.
    auto colourIndex = [&](const QColor &colour) {
        int index = int(colours.indexOf(colour));
        if (index < 0) {
            colours.append(colour);
            index = int(colours.size()) - 1;
        }
        return index + 1;
    };

    // Built before the header, since the colour table must stand ahead of the text but is complete
    // only after the walk.
    QByteArray body;
    int current = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Written between paragraphs, not after the last, so reading the file back adds no empty
        // one.
        if (block != document.begin())
            body += "\\par\n";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QBrush brush = fragment.charFormat().foreground();
            const int colour = brush.style() == Qt::NoBrush ? 0 : colourIndex(brush.color());
            if (colour != current) {
                body += "\\cf" + QByteArray::number(colour) + ' ';
                current = colour;
            }
            for (const QChar ch : fragment.text()) {
                const ushort u = ch.unicode();
                if (u == '\\' || u == '{' || u == '}') {
                    body += '\\';
                    body += char(u);
                } else if (u == '\t') {
                    body += "\\tab ";
                } else if (u == 0x2028 || u == 0x2029) {
                    body += "\\line ";
                } else if (u >= 0x20 && u < 0x80) {
                    body += char(u);
                } else {
                    // Control characters too, so nothing the text holds is lost.
                    body += "\\u" + QByteArray::number(qint16(u)) + '?';
                }
            }
        }
    }

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\n{\\colortbl ;";
    for (const QColor &c : colours)
        rtf += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
            + QByteArray::number(c.blue()) + ';';
    rtf += "}\n\\f0\\fs20 " + body + "\n}\n";
    return rtf;
}
