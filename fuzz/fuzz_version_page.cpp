// The maker's version page: TITLE and META values as the page gives them, one element per
// line of "tag|name|content".
#include "FuzzRequire.h"
#include "core/upgrade/VersionPage.h"

#include <sstream>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<PageElement> elements;
    std::istringstream in(fuzz::textOf(data, size));
    for (std::string line; std::getline(in, line);) {
        PageElement element;
        std::istringstream fields(line);
        std::getline(fields, element.tag, '|');
        std::getline(fields, element.name, '|');
        std::getline(fields, element.content);
        for (char &c : element.tag)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        elements.push_back(element);
    }
    std::string fileSize = "unchanged", locationUrl = "unchanged";
    VersionPageResult page;
    try {
        page = ReadVersionPage(elements, fileSize, locationUrl);
    } catch (const std::out_of_range &) {
        return 0; // a number beyond 16 bits: the dialog reports the error result
    }
    const bool newer = IsNewerVersion(page.major, page.minor, page.revision, 1, 1, 0);
    // Precedence: never newer and older at once, never newer than itself.
    KV_FUZZ_REQUIRE(!(newer && IsNewerVersion(1, 1, 0, page.major, page.minor, page.revision)));
    KV_FUZZ_REQUIRE(!IsNewerVersion(page.major, page.minor, page.revision, page.major, page.minor, page.revision));
    return 0;
}
