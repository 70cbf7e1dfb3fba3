/*
 * Compares a track's computed checksums with the database's entries and words the outcome for
 * display. A verdict is reached in steps: first whether any entry for the track has a confidence,
 * then the v2 sum, then v1.
 */
#include "accuraterip/verdict.h"

#include <QCoreApplication>

namespace accuraterip {

namespace {

// Sums over all matching pressings: two that match with confidences 5 and 3 give 8. Entries
// without confidence are passed over, so 0 always means no match.
int confidenceOf(const DbarAnswer &answer, std::size_t index, std::uint32_t checksum)
{
    int confidence = 0;
    for (const Pressing &pressing : answer.pressings)
        if (index < pressing.tracks.size() && pressing.tracks[index].confidence > 0 &&
            pressing.tracks[index].checksum == checksum)
            confidence += pressing.tracks[index].confidence;
    return confidence;
}

} // namespace

TrackVerdict trackVerdict(const DbarAnswer *answer, int index, const TrackChecksums &sums)
{
    using Kind = TrackVerdict::Kind;
    // A default verdict is NotInDatabase with zero counts.
    if (answer == nullptr || index < 0)
        return {};
    const auto at = std::size_t(index);
    // Only entries with a confidence count here. If the track has none, the verdict is
    // NotInDatabase rather than NotAccurate.
    int pressings = 0;
    for (const Pressing &pressing : answer->pressings)
        if (at < pressing.tracks.size() && pressing.tracks[at].confidence > 0)
            ++pressings;
    if (pressings == 0)
        return {};
    // This counts every pressing of the answer, including those without a confidence for this
    // track, so it may exceed the count above.
    const auto size = int(answer->pressings.size());
    if (const int confidence = confidenceOf(*answer, at, sums.v2); confidence > 0)
        return {Kind::Accurate, confidence, size};
    if (const int confidence = confidenceOf(*answer, at, sums.v1); confidence > 0)
        return {Kind::AccurateV1, confidence, size};
    return {Kind::NotAccurate, 0, size};
}

QString verdictText(const TrackVerdict &verdict)
{
    switch (verdict.kind) {
    case TrackVerdict::Kind::Accurate:
        return QCoreApplication::translate("accuraterip::Verdict", "Accurate (confidence %1)").arg(verdict.confidence);
    case TrackVerdict::Kind::AccurateV1:
        return QCoreApplication::translate("accuraterip::Verdict", "Accurate (confidence %1, v1)")
            .arg(verdict.confidence);
    case TrackVerdict::Kind::NotAccurate:
        return QCoreApplication::translate("accuraterip::Verdict",
                                           "Not accurate: database has %1 pressings, none match")
            .arg(verdict.pressings);
    // Leaves the switch for the return below, which also covers the path after it.
    case TrackVerdict::Kind::NotInDatabase:
        break;
    }
    return QCoreApplication::translate("accuraterip::Verdict", "Not in the database");
}

QString discSummary(int accurate, int tracks)
{
    return QCoreApplication::translate("accuraterip::Verdict", "%1 of %2 tracks accurately ripped.")
        .arg(accurate)
        .arg(tracks);
}

} // namespace accuraterip
