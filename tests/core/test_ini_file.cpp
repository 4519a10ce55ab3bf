// Our settings files and QSettings read each other's writing.
#include "core/IniFile.h"

#include <QPoint>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString trickyTexts[] = {
    "", "plain", "  leading and trailing  ", "a,b;c=d", "\"quoted\"", "back\\slash", "@at", "@@twice",
    "line\nbreak\ttab\rcr", QString("ctl\x01") + "F", "ünïcödé ✓", "%20 not a name", "1.5", "[not a section]",
    "ends with comma,", QString(QChar(0x2000)) + "wide space first", "wide space last" + QString(QChar(0x3000)),
};
const QString trickyNames[] = {"Download List", " 1", "File Type 0", "Control + N", "slash/in name", "ü"};

TEST(IniFile, QSettingsReadsWhatWeWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    IniFile ours(path);
    for (const QString &section : trickyNames)
        for (int i = 0; i < int(std::size(trickyTexts)); ++i)
            ours.setValue(section, QStringLiteral("k %1").arg(i), trickyTexts[i]);
    ASSERT_TRUE(ours.save());
    QSettings theirs(path, QSettings::IniFormat);
    ASSERT_EQ(theirs.status(), QSettings::NoError);
    for (const QString &section : trickyNames) {
        if (section.contains('/'))
            continue; // QSettings takes a slash as a group separator
        for (int i = 0; i < int(std::size(trickyTexts)); ++i)
            EXPECT_EQ(theirs.value(section + "/" + QStringLiteral("k %1").arg(i)).toString(), trickyTexts[i])
                << section.toStdString() << " " << i;
    }
}

TEST(IniFile, WeReadWhatQSettingsWritesAndWhatWeWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.ini");
    {
        QSettings theirs(path, QSettings::IniFormat);
        for (int i = 0; i < int(std::size(trickyTexts)); ++i)
            theirs.setValue(QStringLiteral("Download List/ %1").arg(i), trickyTexts[i]);
        theirs.setValue("Download List/typed", QPoint(1, 2));
    }
    IniFile ours(path);
    ours.load();
    for (int i = 0; i < int(std::size(trickyTexts)); ++i)
        EXPECT_EQ(ours.value("Download List", QStringLiteral(" %1").arg(i), "<missing>"), trickyTexts[i]) << i;
    EXPECT_EQ(ours.value("Download List", "typed", "<missing>"), QString("<missing>"));

    ASSERT_TRUE(ours.save());
    IniFile again(path);
    again.load();
    for (int i = 0; i < int(std::size(trickyTexts)); ++i)
        EXPECT_EQ(again.value("Download List", QStringLiteral(" %1").arg(i), "<missing>"), trickyTexts[i]) << i;
}
} // namespace
