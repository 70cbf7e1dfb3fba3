#pragma once

#include "accuraterip/discIds.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace accuraterip {

// What the database holds for one track of one pressing: how many rips
// agreed, their checksum, and the checksum of the track's frame 450 (the
// one some rippers use to find a drive's offset).
struct TrackEntry {
    int confidence = 0;
    std::uint32_t checksum = 0;
    std::uint32_t frame450 = 0;
};

// One pressing of the disc. The database keeps v1 and v2 checksums of the
// same pressing as separate entries; a checksum does not say its version.
struct Pressing {
    DiscIds ids;
    std::vector<TrackEntry> tracks; // of audio track 1, 2, ...
};

struct DbarAnswer {
    std::vector<Pressing> pressings;
    QString error; // empty when the answer was read; else the text to show, naming the server

    bool ok() const { return error.isEmpty(); }
};

// The largest answer read: a pressing of 99 tracks takes 904 bytes, and the
// database's best-known discs have a few hundred pressings.
inline constexpr qsizetype kMaxAnswerBytes = 512 * 1024;

// Reads the body of a dBAR answer: pressing after pressing, each
//   1 byte   track count
//   4 bytes  disc id 1          (all numbers little-endian)
//   4 bytes  disc id 2
//   4 bytes  CDDB id
// then per track
//   1 byte   confidence
//   4 bytes  checksum
//   4 bytes  frame 450 checksum
// Every pressing must be of the ids asked for. An empty, cut, oversized or
// foreign answer is an error naming server.
DbarAnswer readDbarAnswer(const QByteArray &body, const DiscIds &asked, const QString &server);

} // namespace accuraterip
