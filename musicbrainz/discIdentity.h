#pragma once

#include <string>
#include <vector>

struct DiscToc;

namespace musicbrainz {

// What MusicBrainz knows a disc by: its disc id and the table of contents it
// was computed from. Frame numbers count from the very start of the disc,
// the 150 frames of the lead-in included, as libdiscid and MusicBrainz do.
struct DiscIdentity {
    std::string discId;       // 28 characters, such as "49HHV7Eb8UKF3aQiNmu1GR8vKTY-"
    std::string toc;          // the lookup's toc= text: "1+6+95462+150+15363+..."
    int firstTrack = 0;       // first track of the id
    int lastTrack = 0;        // last audio track of the id
    int leadOut = 0;          // end of the last audio track
    std::vector<int> offsets; // start of track firstTrack + i at i
    std::string error;        // why there is no id; empty when there is one

    bool valid() const { return error.empty() && !discId.empty(); }
    int trackCount() const { return lastTrack - firstTrack + 1; }
    // Frames of track firstTrack + i.
    int trackFrames(int i) const;
};

// The identity of a table of contents given as numbers. offsets holds the
// start of every track from first to last; libdiscid checks that they rise
// and end before the lead-out.
DiscIdentity discIdentityOf(int firstTrack, int lastTrack, const std::vector<int> &offsets, int leadOut);

// The identity of the disc the CD code read. Data tracks after the last
// audio track do not count: like libdiscid on a drive, the audio part then
// ends 11400 frames (the second session's lead-in and lead-out) before the
// first of them. A table without audio tracks has no identity.
DiscIdentity discIdentityOf(const DiscToc &toc);

} // namespace musicbrainz
