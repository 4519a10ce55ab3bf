// RTF files opened in the page-source editor: read, written and read back.
#include "core/text/Rtf.h"

#include <cstdio>
#include <cstdlib>
#include <glib.h>
#include <string>

namespace {
std::string textOf(const std::vector<TextRun> &runs)
{
    std::string text;
    for (const TextRun &run : runs)
        text += run.text;
    return text;
}

// Line and paragraph separators are written as line breaks and read back as such.
std::string asRead(std::string text)
{
    for (const char *separator : {"\xE2\x80\xA8", "\xE2\x80\xA9"})
        for (size_t at; (at = text.find(separator)) != std::string::npos;)
            text.replace(at, 3, "\n");
    return text;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    LooksLikeRtf(bytes);
    const std::vector<TextRun> runs = ReadRtf(bytes);
    const std::string text = textOf(runs);
    if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr))
        std::abort();
    if (textOf(ReadRtf(WriteRtf(runs))) != asRead(text)) {
        std::fprintf(stderr, "a text did not survive being written and read back\n");
        std::abort();
    }
    return 0;
}
