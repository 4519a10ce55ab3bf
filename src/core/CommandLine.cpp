/*
 * Turns command-line text into words and back, and picks the first address to open. Splitting
 * keeps an empty entry at index 0, and joining skips it again, so both sides count words from 1.
 * StartAddress works on the raw text instead, because a quoted path may contain blanks.
 */
#include "CommandLine.h"

QStringList SplitCommandLine(const QString &argumentText, int maxWords)
{
    if (maxWords < 0)
        maxWords = 0;
    QStringList words;
    words.reserve(maxWords + 1);
    words.append(QString());
    bool insideWord = false;
    for (const QChar ch : argumentText) {
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t')) {
            insideWord = false;
            continue;
        }
        if (!insideWord) {
            // Checked before a word is begun, so the last allowed word is still read to its end:
            // "a b c" with maxWords 2 gives "", "a", "b".
            if (words.size() - 1 == maxWords)
                break;
            words.append(QString());
            insideWord = true;
        }
        words.last().append(ch);
    }
    return words;
}

QString QuotedArgumentText(const QStringList &arguments)
{
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString &argument : arguments)
        quoted.append(QLatin1Char('"') + argument + QLatin1Char('"'));
    return quoted.join(QLatin1Char(' '));
}

QString JoinCommandLineWords(const QStringList &words)
{
    // Index 0 is the empty entry, so a list of one holds no words.
    if (words.size() <= 1)
        return QString();
    return QStringLiteral("  ") + words.mid(1).join(QLatin1Char(' '));
}

namespace {
// Blanks only, as the trimming of the command line has always been: tabs stay.
QString withoutLeadingBlanks(const QString &text)
{
    int start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    return text.mid(start);
}

QString withoutBlanks(const QString &text)
{
    QString rest = withoutLeadingBlanks(text);
    int end = rest.size();
    while (end > 0 && rest.at(end - 1) == QLatin1Char(' '))
        --end;
    return rest.left(end);
}
}

QString StartAddress(const QString &commandLineURL, const QString &makerSiteURL)
{
    if (!commandLineURL.contains(QLatin1Char('"')))
        return makerSiteURL;
    // Drop the quotes the shell put around the path: the first and last character of
    // the trimmed text, whatever they are.
    const int trimmedLength = withoutBlanks(commandLineURL).size();
    // For "/a b" in quotes the trimmed length is 6, so four characters from index 1 remain: /a b.
    // A lone quote would give -1, which qMax turns into an empty result.
    return withoutLeadingBlanks(commandLineURL).mid(1, qMax(0, trimmedLength - 2));
}
