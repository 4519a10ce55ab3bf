// Reading the maker's version information page and comparing it with this program.
#pragma once

#include <QString>
#include <QVector>

struct PageElement {
    QString tag;     // upper case
    QString content; // the TITLE's inner markup, or a META's content
    QString name;    // a META's name
};

struct VersionPageResult {
    enum Outcome { Error, NotFound, Found } outcome = NotFound;
    bool valuesFound = false; // one of the five META names was there
    qint16 major = 0, minor = 0, revision = 0;
};

// Walks the elements in document order; FILESIZE and LOCATIONURL go into the two texts
// given (they keep their value when the page lacks them). Throws on a number beyond 16 bits.
VersionPageResult ReadVersionPage(const QVector<PageElement> &elements, QString &fileSize, QString &locationUrl);

// Newer by precedence: major first, then minor, then revision.
bool IsNewerVersion(qint16 major, qint16 minor, qint16 revision, qint16 runningMajor, qint16 runningMinor,
                    qint16 runningRevision);
