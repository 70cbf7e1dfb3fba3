#pragma once

#include "tools/toolDefinitions.h"

#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

// The grabbers and encoders of the tool definition file, read once at start:
// the CD and MP3 pages fill their boxes from them, and the conversion run
// looks the chosen ids up here.
struct ToolLists {
    std::vector<GrabberEntry> grabbers;
    std::vector<EncoderEntry> encoders;
    // The file the lists come from; empty when none was found.
    QString file;
    // What is wrong with the lists, for the error line: no file, a file that
    // cannot be read, or one without a grabber or an encoder. Empty when both
    // lists hold an entry.
    QString problem;

    // The first entry with the id, or nullptr.
    const GrabberEntry *findGrabber(std::string_view id) const;
    const EncoderEntry *findEncoder(std::string_view id) const;
};

// Empty lists, for pages built without tools.
const ToolLists &noToolLists();

// The folders searched for "quendril.cfg", in order: the current directory
// (unless local files are off, see localFilesUsed),
// $XDG_CONFIG_HOME/quendril, each of $XDG_CONFIG_DIRS/quendril, and the data
// folder of the installed program (<prefix>/share/quendril). Each ends in "/".
QStringList toolFileFolders();

// The lists of the first "quendril.cfg" in folders (each ending in "/").
ToolLists readToolLists(const QStringList &folders);
// The same over toolFileFolders().
ToolLists readToolLists();
