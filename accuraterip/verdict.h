#pragma once

#include "accuraterip/checksums.h"
#include "accuraterip/dbarAnswer.h"

#include <QString>

namespace accuraterip {

struct TrackVerdict {
    enum class Kind { Accurate, AccurateV1, NotAccurate, NotInDatabase };
    Kind kind = Kind::NotInDatabase;
    int confidence = 0; // of the matching entries, summed
    int pressings = 0;  // entries the database holds for the disc

    bool accurate() const { return kind == Kind::Accurate || kind == Kind::AccurateV1; }
    friend bool operator==(const TrackVerdict &, const TrackVerdict &) = default;
};

// The verdict on audio track index (0 for the first audio track) of a disc
// the database answered for; answer nullptr when it does not know the disc
// (404). A v2 match wins over a v1 one.
TrackVerdict trackVerdict(const DbarAnswer *answer, int index, const TrackChecksums &sums);

// "Accurate (confidence 12)", "Accurate (confidence 3, v1)", "Not accurate:
// database has 2 pressings, none match", "Not in the database".
QString verdictText(const TrackVerdict &verdict);

// "10 of 10 tracks accurately ripped."
QString discSummary(int accurate, int tracks);

} // namespace accuraterip
