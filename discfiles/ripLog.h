#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace discfiles {

// One row of the table of contents, in frames after the lead-in.
struct LogTocRow {
    int track = 0;
    int start = 0;
    int frames = 0;
    bool data = false;
};

struct LogChecksums {
    std::uint32_t crc32 = 0;
    std::uint32_t v1 = 0;
    std::uint32_t v2 = 0;
};

struct LogTrack {
    int number = 0;
    bool made = true; // false: not made, the run was stopped first
    QString file;
    std::optional<LogChecksums> checksums;
    QString verdict;                  // the AccurateRip verdict's text; empty when none was asked
    std::vector<int> matchingOffsets; // read offsets at which the database would match
    QString grabberError;             // what the grabber reported, if anything
};

struct RipLog {
    QString program;
    QString version;
    QDateTime date;
    QString drive;
    int readOffset = 0; // samples
    QString grabberCommand;
    QStringList encoderCommands;
    std::vector<LogTocRow> toc;
    int leadOut = 0;
    QString cddbId;
    QString musicBrainzId;
    QString accurateRipId; // "dBAR-nnn-xxxxxxxx-yyyyyyyy-zzzzzzzz"
    QString nameSource;    // where the names came from
    std::vector<LogTrack> tracks;
    bool stopped = false; // the user pressed Stop
    QString summary;      // "10 of 10 tracks accurately ripped."
};

// The %l.log beside the files: a plain UTF-8 text a person reads.
QString ripLogText(const RipLog &log);

} // namespace discfiles
