// Command-line words, shared by the browser and the upgrade downloader.
#pragma once

#include <QString>
#include <QStringList>

// Splits an argument text into at most maxWords words. Index 0 is always empty; the
// words sit at 1..n. Blanks and tabs end a word; quotes are ordinary characters.
QStringList SplitCommandLine(const QString &argumentText, int maxWords = 10);

// Linux hands us the arguments already split. Rebuild the text a desktop shell's Open
// command would have delivered: every argument in double quotes, joined by one blank.
QString QuotedArgumentText(const QStringList &arguments);

// Two blanks, then the words 1..n joined by one blank; empty when there are none.
QString JoinCommandLineWords(const QStringList &words);

// The address a new browser window opens first.
QString StartAddress(const QString &commandLineURL, const QString &makerSiteURL);
