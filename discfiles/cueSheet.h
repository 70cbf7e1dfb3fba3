#pragma once

#include <QString>
#include <vector>

namespace discfiles {

// One track of the sheet and the file it was ripped to. The file holds the
// track from its index 1 to the next track's index 1, so the pregap of the
// next track (its index 0) lies at the end of this file.
struct CueTrack {
    int number = 0;
    QString file;         // as the sheet names it: relative to the sheet
    QString fileType;     // "WAVE", "MP3", "FLAC", ...
    int frames = 0;       // length of the file's audio in CD frames
    int pregapFrames = 0; // of this track: before its index 1
    QString title;
    QString performer;
    QString isrc; // 12 characters when the drive reported it
};

struct CueDisc {
    QString title;
    QString performer;
    QString catalog; // the disc's 13-digit catalogue number (UPC/EAN), when known
    std::vector<CueTrack> tracks;
};

// A text as a quoted cue sheet value: a cue sheet has no escapes, so a
// double quote becomes a single one and line breaks and other controls
// become spaces.
QString cueQuoted(const QString &text);

// "mm:ss:ff" of a frame count.
QString cueTime(int frames);

// The sheet, one FILE per track file: TITLE and PERFORMER of the disc and of
// each track, CATALOG and ISRC where known, INDEX 00 where a track has a
// pregap (in the previous track's file; as PREGAP before the first track,
// whose file does not hold it) and INDEX 01 at the start of each file.
QString cueSheetText(const CueDisc &disc);

} // namespace discfiles
