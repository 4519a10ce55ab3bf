/*
 * Picks the version numbers, file size and address out of a page's elements and compares versions.
 * A wrong TITLE ends the walk with an error, though texts already stored from earlier elements
 * stay; a page without a TITLE is still read.
 */
#include "VersionPage.h"

#include "core/LeadingNumber.h"
#include "core/SettingsValues.h"

#include <stdexcept>
#include <tuple>

namespace {
// The range is tested on the double, because casting a value outside it to qint16 would be
// undefined. The exception passes through ReadVersionPage to its caller.
qint16 versionNumber(const QString &content)
{
    const double value = RoundHalfEven(LeadingNumber(content));
    if (value < -32768 || value > 32767)
        throw std::out_of_range("version number");
    return qint16(value);
}
}

VersionPageResult ReadVersionPage(const QVector<PageElement> &elements, QString &fileSize, QString &locationUrl)
{
    VersionPageResult result;
    for (const PageElement &element : elements) {
        if (element.tag == QLatin1String("TITLE")
            && element.content.compare(QLatin1String("Kestrova Vantorell - Version Information"), Qt::CaseInsensitive) != 0) {
            result.outcome = VersionPageResult::Error;
            return result;
        }
        if (element.tag != QLatin1String("META"))
            continue;
        const QString name = element.name.toUpper();
        if (name == QLatin1String("MAJOR"))
            result.major = versionNumber(element.content);
        else if (name == QLatin1String("MINOR"))
            result.minor = versionNumber(element.content);
        else if (name == QLatin1String("REVISION"))
            result.revision = versionNumber(element.content);
        else if (name == QLatin1String("FILESIZE"))
            fileSize = element.content;
        else if (name == QLatin1String("LOCATIONURL"))
            locationUrl = element.content;
        else
            continue;
        result.valuesFound = true;
    }
    result.outcome = VersionPageResult::NotFound;
    return result;
}

bool IsNewerVersion(qint16 major, qint16 minor, qint16 revision, qint16 runningMajor, qint16 runningMinor,
                    qint16 runningRevision)
{
    // Tuples compare from the left, so 2.0.0 is newer than 1.9.9, and an equal version is not
    // newer.
    return std::tie(major, minor, revision) > std::tie(runningMajor, runningMinor, runningRevision);
}
