// RTF files opened in the page-source editor: read into a document, written and read back.
#include "FuzzInput.h"
#include "source/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    LooksLikeRtf(bytes);
    QTextDocument document;
    ReadRtf(bytes, &document);
    // Whatever was read survives our own writing and reading unchanged.
    const QString text = document.toPlainText();
    QTextDocument back;
    ReadRtf(WriteRtf(document), &back);
    if (back.toPlainText() != text)
        std::fprintf(stderr, "read: %s\nback: %s\n", text.toUtf8().toHex(' ').constData(),
                     back.toPlainText().toUtf8().toHex(' ').constData());
    KV_FUZZ_REQUIRE(back.toPlainText() == text);
    return 0;
}
