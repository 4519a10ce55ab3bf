// The maker's version page: TITLE and META values as the page gives them.
#include "FuzzInput.h"
#include "update/VersionPage.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Lines of "tag|name|content".
    QVector<PageElement> elements;
    const QString text = fuzz::textOf(data, size);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('|'));
        PageElement element;
        element.tag = fields.value(0).toUpper();
        element.name = fields.value(1);
        element.content = fields.value(2);
        elements.append(element);
    }
    QString fileSize = QStringLiteral("unchanged"), locationUrl = QStringLiteral("unchanged");
    try {
        const VersionPageResult page = ReadVersionPage(elements, fileSize, locationUrl);
        KV_FUZZ_REQUIRE(page.outcome != VersionPageResult::Found);
        const bool newer = IsNewerVersion(page.major, page.minor, page.revision, 1, 0, 6);
        // Precedence: never newer and older at once, never newer than itself.
        KV_FUZZ_REQUIRE(!(newer && IsNewerVersion(1, 0, 6, page.major, page.minor, page.revision)));
        KV_FUZZ_REQUIRE(!IsNewerVersion(page.major, page.minor, page.revision, page.major, page.minor, page.revision));
    } catch (const std::out_of_range &) {
        // A number beyond 16 bits: the dialog reports the error result.
    }
    return 0;
}
