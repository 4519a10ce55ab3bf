/*
 * Takes version numbers, file size and download address from a page's elements, and decides which
 * of two versions is newer. ReadVersionPage makes a single pass, returning the numbers in its
 * result and writing the two texts into the caller's strings. IsNewerThanRunning supplies the
 * build's own version to IsNewerVersion.
 */
#include "VersionPage.h"

#include "BuildSettings.h"
#include "core/text/LeadingNumber.h"
#include "core/settings/SettingsValues.h"
#include "core/text/Text.h"

#include <stdexcept>
#include <tuple>

namespace {
int16_t versionNumber(const std::string &content)
{
    const double value = RoundHalfEven(LeadingNumber(content));
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    // Converting a value outside the range to int16_t would be undefined.
    if (!(value >= -32768 && value <= 32767))
        throw std::out_of_range("version number");
    return int16_t(value);
}
}

VersionPageResult ReadVersionPage(const std::vector<PageElement> &elements, std::string &fileSize,
                                  std::string &locationUrl)
{
    VersionPageResult result;
    for (const PageElement &element : elements) {
        // A foreign title ends the reading, but META elements before it may already have set the
        // caller's strings. A page with no TITLE is read normally.
        if (element.tag == "TITLE" && !text::EqualsIgnoringAsciiCase(element.content, "Kestrova Vantorell - Version Information")) {
            result.outcome = VersionPageResult::Error;
            return result;
        }
        if (element.tag != "META")
            continue;
        const std::string name = text::AsciiLower(element.name);
        if (name == "major")
            result.major = versionNumber(element.content);
        else if (name == "minor")
            result.minor = versionNumber(element.content);
        else if (name == "revision")
            result.revision = versionNumber(element.content);
        else if (name == "filesize")
            fileSize = element.content;
        else if (name == "locationurl")
            locationUrl = element.content;
        else
            continue;
        // Reached only for a known name, since the last branch above skips it. When a name is
        // repeated, the later value wins.
        result.valuesFound = true;
    }
    // The outcome is still NotFound here even when values were read, so a caller has to look at
    // valuesFound.
    return result;
}

bool IsNewerVersion(int16_t major, int16_t minor, int16_t revision, int16_t runningMajor, int16_t runningMinor,
                    int16_t runningRevision)
{
    // Tuples compare from left to right, so 1.10.0 is newer than 1.9.5, and equal versions are not
    // newer.
    return std::tie(major, minor, revision) > std::tie(runningMajor, runningMinor, runningRevision);
}

bool IsNewerThanRunning(int16_t major, int16_t minor, int16_t revision)
{
    return IsNewerVersion(major, minor, revision, KV_VERSION_MAJOR, KV_VERSION_MINOR, KV_VERSION_REVISION);
}

std::string VersionText(int major, int minor, int revision)
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}
