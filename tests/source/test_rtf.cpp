/*
 * Checks that RTF written and read back keeps its text and colours, and that reading copes with
 * foreign, damaged and very large input. The round trips write one document with WriteRtf and read
 * the bytes with ReadRtf into a second one; the other tests give ReadRtf handmade bytes. Results
 * are judged by the plain text and by the colour at chosen positions, and for large input also by
 * the growth in peak memory.
 */
#include "source/Rtf.h"
#include "support/GuiTest.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <sys/resource.h>

class TestRtf : public QObject {
    Q_OBJECT

    static QColor colourAt(const QTextDocument &document, int position)
    {
        // A cursor needs a non-const document even though it only reads here. It reports the
        // format of the character before it, hence the + 1 below.
        QTextCursor cursor(const_cast<QTextDocument *>(&document));
        cursor.setPosition(position + 1);
        return cursor.charFormat().foreground().color();
    }

private slots:
    void roundTripKeepsTextAndColours()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat red, blue;
        red.setForeground(QColor(255, 0, 0));
        blue.setForeground(QColor(0, 0, 255));
        // Braces and the backslash are RTF syntax and must be escaped; the check mark lies outside
        // Latin-1 and needs more than a one-byte escape.
        const QString first = "<html>{braces} back\\slash\ttab é ✓ \u00ff";
        cursor.insertText("<b>", red);
        cursor.insertText(first, blue);
        // The line break starts a second block, which the block count below expects back.
        cursor.insertText("\nsecond line", QTextCharFormat());
        const QString text = document.toPlainText();

        const QByteArray rtf = WriteRtf(document);
        QVERIFY(LooksLikeRtf(rtf));
        QVERIFY(rtf.contains("\\colortbl"));
        QTextDocument back;
        ReadRtf(rtf, &back);
        QCOMPARE(back.toPlainText(), text);
        QCOMPARE(colourAt(back, 0), QColor(255, 0, 0));
        // "<b>" fills positions 0 to 2, so position 4 is well inside the blue text.
        QCOMPARE(colourAt(back, 4), QColor(0, 0, 255));
        QCOMPARE(back.blockCount(), 2);
    }

    void controlCharactersInTheTextSurviveRtf()
    {
        // Pages may hold form feeds and other control characters; saving as RTF keeps them.
        QTextDocument document;
        // The NUL is added as a QChar because inside the literal it would end the string.
        document.setPlainText(QString("a\x01b\x0c") + QChar(0) + "c\x1f");
        // Taken from the document and not from the literal, so the comparison covers the RTF step
        // alone.
        const QString text = document.toPlainText();
        QTextDocument back;
        ReadRtf(WriteRtf(document), &back);
        QCOMPARE(back.toPlainText(), text);
    }

    void readsRtfOfOtherProgramsAsTextWithColours()
    {
        const QByteArray rtf =
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
            "{\\colortbl ;\\red0\\green128\\blue0;}{\\*\\generator Writer;}{\\info{\\title T}}"
            "\\pard\\f0\\fs24 Hello {\\cf1 green} caf\\'e9\\par \\u8364? euro\\tab end}";
        QTextDocument document;
        ReadRtf(rtf, &document);
        QCOMPARE(document.toPlainText(), QString("Hello green café\n€ euro\tend"));
        // "Hello " fills 0 to 5, so 6 is the "g" of "green"; 12 is the "c" of "café", after the
        // group.
        QCOMPARE(colourAt(document, 6), QColor(0, 128, 0));
        QVERIFY(colourAt(document, 12) != QColor(0, 128, 0)); // the group's colour ended with it
    }

    void damagedRtfNeverCrashesOrHangs()
    {
        QTextDocument document;
        const QByteArray broken[] = {"{\\rtf1", "{\\rtf1 \\'", "{\\rtf1 \\'zz \\u", "{\\rtf1 }}}}}} text",
                                     QByteArray(5000, '{') + "deep" + QByteArray(10, '}'),
                                     "{\\rtf1{\\colortbl;\\red999\\green-5;}\\cf77 x}", "{\\rtf1 \\u-4000000000? x}"};
        for (const QByteArray &rtf : broken)
            ReadRtf(rtf, &document);
        // The number in the last input does not fit in 32 bits, yet the text after it must still
        // be read.
        QVERIFY(document.toPlainText().endsWith(" x"));
        // The fixed seed gives the same 200 inputs on each run, so a failure can be repeated.
        QRandomGenerator random(42);
        for (int round = 0; round < 200; ++round) {
            QByteArray rtf = "{\\rtf1 ";
            for (int i = 0; i < 300; ++i) {
                static const char alphabet[] = "{}\\'abcdefuc0123456789- ;\n*";
                // Three bytes in four come from characters that matter in RTF, the rest may be
                // anything. The - 1 leaves out the literal's closing NUL.
                rtf += random.bounded(4) ? alphabet[random.bounded(int(sizeof alphabet) - 1)] : char(random.bounded(256));
            }
            ReadRtf(rtf, &document);
        }
    }

    void hyperlinksKeepTheirTextAndColour()
    {
        const QByteArray rtf = "{\\rtf1{\\colortbl ;\\red0\\green0\\blue255;}see "
                               "{\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt {\\cf1 the site}}} now}";
        QTextDocument document;
        ReadRtf(rtf, &document);
        // Only the field's result is text; the instruction with the address is dropped.
        QCOMPARE(document.toPlainText(), QString("see the site now"));
        QCOMPARE(colourAt(document, 4), QColor(0, 0, 255));
    }

    void largeFilesReadInOnePass_data()
    {
        // Each of these took from 45 s to several minutes, or 660 MB, when text went into the
        // document piece by piece. The test's time-out (ctest) is what catches a relapse.
        QTest::addColumn<QByteArray>("repeated");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("expected");
        QTest::newRow("80,000 \\u escapes") << QByteArray("\\u8364?") << 80000 << QString(QChar(0x20AC));
        QTest::newRow("40,000 colour switches") << QByteArray("\\cf1 a\\cf2 b") << 40000 << QString("ab");
        // "\par " is 5 bytes, so 2 MB holds 419,430 of them.
        QTest::newRow("2 MB of paragraphs") << QByteArray("\\par ") << 2 * 1024 * 1024 / 5 << QString("\n");
    }
    void largeFilesReadInOnePass()
    {
        QFETCH(QByteArray, repeated);
        QFETCH(int, times);
        QFETCH(QString, expected);
        QByteArray rtf = "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
        rtf += repeated.repeated(times) + "}";
        // ru_maxrss is the highest memory use so far, in kilobytes on Linux, and never falls, so
        // the difference shows only growth beyond the earlier peak.
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        QTextDocument document;
        ReadRtf(rtf, &document);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // characterCount() includes the document's closing block separator, which is not text.
        QCOMPARE(document.characterCount() - 1, expected.size() * times);
        QCOMPARE(document.toPlainText().right(expected.size()), expected);
        const long grownKb = after.ru_maxrss - before.ru_maxrss;
        QVERIFY2(grownKb < 400 * 1024, qPrintable(QString("peak memory grew by %1 MB").arg(grownKb / 1024)));
    }
};

KV_GUI_TEST_MAIN(TestRtf)
#include "test_rtf.moc"
