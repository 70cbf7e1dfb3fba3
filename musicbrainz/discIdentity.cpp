/*
 * Computes a disc's MusicBrainz id and toc text through libdiscid. The DiscToc overload finds the
 * last audio track, counts the lead-in into the start frames, works out where the audio ends and
 * hands these numbers to the other overload. That one checks the track range, fills libdiscid's
 * table and copies the results out. A failure comes back as text in error with discId left empty,
 * so callers test valid() before using the id.
 */
#include "musicbrainz/discIdentity.h"

#include "cd/discToc.h"

#include <discid/discid.h>

#include <QCoreApplication>
#include <memory>

namespace musicbrainz {

namespace {

// Frames between the end of an Enhanced CD's audio session and the start of
// its data session.
constexpr int kSessionGap = 11400;
// Two seconds at 75 frames a second, added to each frame number taken from a DiscToc.
constexpr int kLeadIn = 150;

struct DiscIdFree {
    void operator()(DiscId *disc) const { discid_free(disc); }
};

} // namespace

int DiscIdentity::trackFrames(int i) const
{
    if (i < 0 || i >= int(offsets.size()))
        return 0;
    // The last track has no successor and ends at the lead-out: offsets 150, 310, 385 with
    // lead-out 5040 give 160, 75 and 4655 frames.
    const int end = i + 1 < int(offsets.size()) ? offsets[std::size_t(i) + 1] : leadOut;
    return end - offsets[std::size_t(i)];
}

DiscIdentity discIdentityOf(int firstTrack, int lastTrack, const std::vector<int> &offsets, int leadOut)
{
    DiscIdentity identity;
    identity.firstTrack = firstTrack;
    identity.lastTrack = lastTrack;
    identity.leadOut = leadOut;
    identity.offsets = offsets;
    // These checks keep the loop below within table[1] to table[99] and within offsets, so they
    // must come before it.
    if (firstTrack < 1 || lastTrack > 99 || lastTrack < firstTrack ||
        int(offsets.size()) != lastTrack - firstTrack + 1) {
        identity.error =
            QCoreApplication::translate("MusicBrainz", "the table of contents has no valid track range").toStdString();
        return identity;
    }
    // libdiscid's table: the lead-out first, then every track at its number.
    int table[100] = {};
    table[0] = leadOut;
    for (int track = firstTrack; track <= lastTrack; ++track)
        table[track] = offsets[std::size_t(track - firstTrack)];
    const std::unique_ptr<DiscId, DiscIdFree> disc(discid_new());
    if (!disc) {
        identity.error = QCoreApplication::translate("MusicBrainz", "out of memory").toStdString();
        return identity;
    }
    if (!discid_put(disc.get(), firstTrack, lastTrack, table)) {
        // Copied into a std::string, as the message belongs to disc, which is freed on return.
        identity.error = discid_get_error_msg(disc.get());
        return identity;
    }
    identity.discId = discid_get_id(disc.get());
    identity.toc = discid_get_toc_string(disc.get());
    // libdiscid separates the numbers with blanks, and discIdLookupUrl puts this text into the
    // query without escaping it.
    for (char &c : identity.toc)
        if (c == ' ')
            c = '+';
    return identity;
}

DiscIdentity discIdentityOf(const DiscToc &toc)
{
    int lastAudio = 0;
    // Runs to the end and keeps the last hit, so data tracks before the last audio track stay in
    // the id; 0 means no audio was found.
    for (int track = toc.firstTrack; track < toc.firstTrack + toc.trackCount(); ++track) {
        const TocEntry *entry = toc.entry(track);
        if (entry && !entry->isData())
            lastAudio = track;
    }
    if (lastAudio == 0 || int(toc.trackTable.size()) != toc.trackCount()) {
        DiscIdentity none;
        none.error = QCoreApplication::translate("MusicBrainz", "the disc has no audio tracks").toStdString();
        return none;
    }
    std::vector<int> offsets;
    for (int track = toc.firstTrack; track <= lastAudio; ++track)
        offsets.push_back(toc.entry(track)->start.frames() + kLeadIn);
    int leadOut = toc.leadOut.frames() + kLeadIn;
    if (lastAudio < toc.lastTrack) {
        const int dataStart = toc.entry(lastAudio + 1)->start.frames() + kLeadIn;
        // With data starting at frame 200000 the audio ends at 188600. If that is not past the
        // last audio track's start, the data track's own start is taken, which keeps the lead-out
        // from falling before that track.
        leadOut = dataStart - kSessionGap > offsets.back() ? dataStart - kSessionGap : dataStart;
    }
    return discIdentityOf(toc.firstTrack, lastAudio, offsets, leadOut);
}

} // namespace musicbrainz
