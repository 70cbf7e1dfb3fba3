#pragma once

#include <string>
#include <string_view>
#include <vector>

// 8.3 names for tools that cannot handle long file names (type vdm). POSIX
// paths have no drive: "the root directory of the drive" is "/".

namespace shortnames {

// The 8.3 form of one name (a directory component or a file name): the text
// before the last "." cut to 8 bytes, the first 3 bytes after it, ". +[];=,~"
// turned into "__-()!-__" in both. Letters keep their case; a cut never splits
// a UTF-8 character.
std::string shortName(std::string_view name);

struct ShortPath {
    std::string path;     // the absolute short path
    bool differs = false; // some part of it is not the long name's
};

// The short path of a file path: made absolute against the current directory,
// then the directories from the root down are kept as long as each is an 8.3
// name already; at the first that is not, the file goes into the root "/".
// The file name gets its 8.3 form.
ShortPath shortPath(std::string_view path);

// True when something (a file, a directory, a dangling link) has this name.
bool nameTaken(const std::string &path);

// A short path under which no file exists yet and that is none of
// alsoTaken: the path itself when it is free, else the name with "~1" up to
// "~99" at the end of its base (the base cut to keep it at 8 bytes). Empty
// when all of them are taken.
std::string freeShortPath(const std::string &path, const std::vector<std::string> &alsoTaken);

// Renames from to to, but never over an existing file. False with errno set.
bool renameNoReplace(const std::string &from, const std::string &to);

} // namespace shortnames
