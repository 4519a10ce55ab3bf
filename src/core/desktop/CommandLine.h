// Command-line words, shared by the browser and the upgrade downloader.
#pragma once

#include <string>
#include <vector>

// Splits an argument text into at most maxWords words. Index 0 is always empty; the
// words sit at 1..n. Blanks and tabs end a word; quotes are ordinary characters.
std::vector<std::string> SplitCommandLine(const std::string &argumentText, int maxWords = 10);

// Linux hands us the arguments already split. Rebuild the text a desktop shell's Open
// command would have delivered: every argument in double quotes, joined by one blank.
std::string QuotedArgumentText(const std::vector<std::string> &arguments);

// Two blanks, then the words 1..n joined by one blank; empty when there are none.
std::string JoinCommandLineWords(const std::vector<std::string> &words);

// The address a new browser window opens first: the quoted path of the command line, or
// the home address when the command line names none.
std::string StartAddress(const std::string &commandLineURL, const std::string &homeAddress);
