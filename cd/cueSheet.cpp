/*
 * Derives two paths for a cue sheet: the data file its first FILE line names, and the one
 * libcdio's cue driver makes from the sheet's own name. Neither path is checked for existence, and
 * an empty string means no name was found.
 */
#include "cd/cueSheet.h"

#include <fstream>
#include <string_view>

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view trimmed(std::string_view text)
{
    const std::size_t begin = text.find_first_not_of(kBlanks);
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(kBlanks) - begin + 1);
}

// FILE "Album (Disc 1).bin" BINARY
// FILE disc.bin BINARY
std::string nameOfFileLine(std::string_view rest)
{
    rest = trimmed(rest);
    if (!rest.empty() && rest.front() == '"') {
        // Searching from the end keeps quotes inside the name. With a single opening quote,
        // everything after it is the name, file type included.
        const std::size_t last = rest.rfind('"');
        return last == 0 ? std::string(rest.substr(1)) : std::string(rest.substr(1, last - 1));
    }
    // The last word counts as the type: disc one.bin BINARY gives disc one.bin, while a lone word
    // is kept whole.
    const std::size_t type = rest.find_last_of(kBlanks);
    return std::string(type == std::string_view::npos ? rest : trimmed(rest.substr(0, type)));
}

} // namespace

bool isCueSheetName(const std::string &path)
{
    const std::string_view name(path);
    return name.size() > 3 && (name.ends_with("cue") || name.ends_with("CUE"));
}

std::string cueSheetDataFile(const std::string &sheetPath)
{
    std::ifstream sheet(sheetPath);
    std::string line;
    while (std::getline(sheet, line)) {
        std::string_view text = trimmed(line);
        // A UTF-8 sheet may begin with a byte order mark.
        if (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        // A blank must follow FILE, so FILENAME is passed over; the size test keeps text[4] in
        // range.
        if (!text.starts_with("FILE") || text.size() < 5 || kBlanks.find(text[4]) == std::string_view::npos)
            continue;
        const std::string name = nameOfFileLine(text.substr(4));
        if (name.empty())
            return {};
        if (name.front() == '/')
            return name;
        const std::size_t slash = sheetPath.rfind('/');
        // /music/a.cue naming b.bin gives /music/b.bin.
        return slash == std::string::npos ? name : sheetPath.substr(0, slash + 1) + name;
    }
    return {};
}

std::string cueDriverDataFile(const std::string &sheetPath)
{
    if (!isCueSheetName(sheetPath))
        return {};
    const bool upper = sheetPath.ends_with("CUE");
    return sheetPath.substr(0, sheetPath.size() - 3) + (upper ? "BIN" : "bin");
}
