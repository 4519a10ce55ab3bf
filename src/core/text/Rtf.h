// A small RTF reader and writer for the page-source editor: text, paragraphs, tabs and
// text colours (a colour table with \cf), \'hh and \u escapes, and the shown text of fields.
// Everything else a file holds is skipped. Damaged input never crashes and never loops:
// every byte is read once, so time grows with the file's size and no faster.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A stretch of UTF-8 text in one colour (0xRRGGBB), or in the editor's own colour.
struct TextRun {
    std::string text;
    bool coloured = false;
    uint32_t colour = 0;
    bool operator==(const TextRun &o) const
    {
        return text == o.text && coloured == o.coloured && (!coloured || colour == o.colour);
    }
};

// Whether bytes are RTF rather than plain text.
bool LooksLikeRtf(std::string_view bytes);

// The RTF's text and colours, neighbouring runs of one colour joined.
std::vector<TextRun> ReadRtf(std::string_view rtf);

// The runs as RTF.
std::string WriteRtf(const std::vector<TextRun> &runs);
