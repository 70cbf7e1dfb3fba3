#pragma once

#include <string>

// libcdio's cue driver reads the data of a cue sheet from the sheet's own
// name with .bin for .cue, whatever the sheet's FILE line says. These helpers
// find the file the sheet names, so the drive code can open that one.

// True for a name libcdio's cue driver takes: ending in ".cue" or ".CUE".
bool isCueSheetName(const std::string &path);

// The file the first FILE line of the sheet names: the name between the first
// and the last double quote of the line (blanks and quotes inside kept), or,
// unquoted, the line's words before the file type. A relative name is taken
// from the sheet's folder. Empty when the sheet cannot be read or names none.
std::string cueSheetDataFile(const std::string &sheetPath);

// The data file libcdio's cue driver looks for: the sheet's name with its
// last three letters "cue" made "bin" ("CUE" made "BIN").
std::string cueDriverDataFile(const std::string &sheetPath);
