#include "CommandLine.h"

#include "core/text/Text.h"

std::vector<std::string> SplitCommandLine(const std::string &argumentText, int maxWords)
{
    if (maxWords < 0)
        maxWords = 0;
    std::vector<std::string> words(1);
    bool insideWord = false;
    for (const char ch : argumentText) {
        if (ch == ' ' || ch == '\t') {
            insideWord = false;
            continue;
        }
        if (!insideWord) {
            if (int(words.size()) - 1 == maxWords)
                break;
            words.emplace_back();
            insideWord = true;
        }
        words.back() += ch; // bytes of one UTF-8 character never hold a blank or a tab
    }
    return words;
}

std::string QuotedArgumentText(const std::vector<std::string> &arguments)
{
    std::vector<std::string> quoted;
    quoted.reserve(arguments.size());
    for (const std::string &argument : arguments)
        quoted.push_back('"' + argument + '"');
    return text::Join(quoted, " ");
}

std::string JoinCommandLineWords(const std::vector<std::string> &words)
{
    if (words.size() <= 1)
        return std::string();
    return "  " + text::Join(std::vector<std::string>(words.begin() + 1, words.end()), " ");
}

namespace {
// Blanks only, as the trimming of the command line has always been: tabs stay.
std::string withoutLeadingBlanks(const std::string &t)
{
    const size_t start = t.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : t.substr(start);
}

std::string withoutBlanks(const std::string &t)
{
    std::string rest = withoutLeadingBlanks(t);
    while (!rest.empty() && rest.back() == ' ')
        rest.pop_back();
    return rest;
}
}

std::string StartAddress(const std::string &commandLineURL, const std::string &homeAddress)
{
    if (commandLineURL.find('"') == std::string::npos)
        return homeAddress;
    // Drop the quotes the shell put around the path: the first and last character of the
    // trimmed text, whatever they are (counted as characters, not bytes).
    const std::u32string trimmed = text::Decode(withoutBlanks(commandLineURL));
    const std::u32string rest = text::Decode(withoutLeadingBlanks(commandLineURL));
    const size_t length = trimmed.size() >= 2 ? trimmed.size() - 2 : 0;
    if (rest.size() <= 1)
        return std::string();
    return text::Encode(std::u32string_view(rest).substr(1, length));
}
