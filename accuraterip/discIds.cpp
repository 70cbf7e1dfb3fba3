/*
 * Computes a disc's ids from its table of contents, finds a track's place among the audio tracks,
 * and builds the request path from the ids. The id sums are unsigned 32-bit and wrap on overflow.
 */
#include "accuraterip/discIds.h"

#include "cd/discToc.h"

namespace accuraterip {

namespace {

constexpr std::int32_t kFramesPerSecond = 75;
constexpr std::int32_t kLeadIn = 150;

std::uint32_t digitSum(std::int32_t n)
{
    std::uint32_t sum = 0;
    for (; n > 0; n /= 10)
        sum += std::uint32_t(n % 10);
    return sum;
}

} // namespace

std::optional<DiscIds> discIds(const std::vector<IdTrack> &tracks, std::int32_t leadOut)
{
    DiscIds ids;
    std::uint32_t cddbSum = 0;
    for (const IdTrack &track : tracks) {
        // Added before data tracks are skipped, since this sum covers them too. A start of 0 gives
        // 150 / 75 = 2 seconds, digit sum 2.
        cddbSum += digitSum((track.start + kLeadIn) / kFramesPerSecond);
        if (track.data)
            continue;
        ++ids.audioTracks;
        const auto start = std::uint32_t(track.start);
        ids.id1 += start;
        // A start of 0 counts as 1, or that track would add nothing to this id.
        ids.id2 += (start == 0 ? 1u : start) * std::uint32_t(track.number);
    }
    if (ids.audioTracks == 0)
        return std::nullopt;
    ids.id1 += std::uint32_t(leadOut);
    ids.id2 += std::uint32_t(leadOut) * std::uint32_t(ids.audioTracks + 1);
    // Each position is cut to whole seconds before subtracting: lead-out 150 and start 74 give 2 -
    // 0 = 2, while 76 / 75 would give 1.
    const std::int32_t seconds = leadOut / kFramesPerSecond - tracks.front().start / kFramesPerSecond;
    // Digit sum in the top byte, seconds in the middle, track count in the low byte.
    ids.cddb = (cddbSum % 255) << 24 | std::uint32_t(seconds) << 8 | std::uint32_t(tracks.size());
    return ids;
}

std::optional<DiscIds> discIds(const DiscToc &toc)
{
    std::vector<IdTrack> tracks;
    tracks.reserve(toc.trackTable.size());
    for (const TocEntry &entry : toc.trackTable)
        tracks.push_back({entry.start.frames(), entry.trackNumber, entry.isData()});
    if (tracks.empty())
        return std::nullopt;
    return discIds(tracks, toc.leadOut.frames());
}

std::optional<AudioTrackPosition> audioTrackPosition(const DiscToc &toc, int trackNumber)
{
    int audio = 0;
    int index = -1;
    for (const TocEntry &entry : toc.trackTable) {
        if (entry.isData())
            continue;
        if (entry.trackNumber == trackNumber)
            index = audio;
        // Counting goes on after the match, because the total decides whether the track is the
        // last one. A sole audio track is both first and last.
        ++audio;
    }
    if (index < 0)
        return std::nullopt;
    return AudioTrackPosition{index, {index == 0, index == audio - 1}};
}

QString requestPath(const DiscIds &ids)
{
    // Padding to eight digits keeps the indexes 5 to 7 valid: 0012ab34 gives the folders 4/3/b.
    const QString id1 = QString::asprintf("%08x", ids.id1);
    return QStringLiteral("/accuraterip/%1/%2/%3/dBAR-%4-%5-%6-%7.bin")
        .arg(id1[7])
        .arg(id1[6])
        .arg(id1[5])
        .arg(ids.audioTracks, 3, 10, QLatin1Char('0'))
        .arg(id1, QString::asprintf("%08x", ids.id2), QString::asprintf("%08x", ids.cddb));
}

} // namespace accuraterip
