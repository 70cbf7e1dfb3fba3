/*
 * Turns a parameter string into separate arguments and quotes a single argument so that splitting
 * gives it back unchanged.
 */
#include "tools/launcher.h"

std::vector<std::string> splitArgumentBytes(std::string_view parameters)
{
    std::vector<std::string> arguments;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const char c = parameters[i];
        if (quoted) {
            // Backslashes escape only a quote or another backslash, and only inside quotes;
            // elsewhere they are kept, so a\b stays a\b.
            if (c == '\\' && i + 1 < parameters.size() && (parameters[i + 1] == '"' || parameters[i + 1] == '\\')) {
                word += parameters[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == ' ') {
            // A run of spaces adds no empty arguments.
            if (inWord)
                arguments.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '"') {
            quoted = true;
            // Set at the quote itself, so that "" yields an empty argument.
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The end of the input also ends a word whose quote was never closed.
    if (inWord)
        arguments.push_back(word);
    return arguments;
}

QStringList splitArguments(std::string_view parameters)
{
    QStringList arguments;
    // Splitting comes before the UTF-8 decoding.
    for (const std::string &word : splitArgumentBytes(parameters))
        arguments.append(QString::fromUtf8(word.data(), qsizetype(word.size())));
    return arguments;
}

std::string quoteArgument(std::string_view argument)
{
    std::string quoted;
    quoted.reserve(argument.size() + 2);
    quoted += '"';
    for (const char c : argument) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}
