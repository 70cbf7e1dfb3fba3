#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _CdIo; // libcdio's drive handle, kept out of the callers' view

// A CD position as the drive reports it: minute, second and frame counted
// from the very start of the disc, the two-second lead-in included.
struct RedBookAddress {
    std::uint8_t frame = 0;  // 0 to 74
    std::uint8_t second = 0; // 0 to 59
    std::uint8_t minute = 0;
    std::uint8_t reserved = 0;

    // The frame number: 75 frames a second, counted after the 150 frames of
    // the lead-in. In a difference of two the 150 cancel out.
    std::int32_t frames() const { return frame + 75 * second + 4500 * minute - 150; }

    friend bool operator==(const RedBookAddress &, const RedBookAddress &) = default;
};

// One track of the table of contents.
struct TocEntry {
    RedBookAddress start;       // as the drive returned it
    RedBookAddress end;         // the next track's start; the lead-out for the last track
    RedBookAddress length;      // frame, second, minute of end - start; reserved byte 0
    std::uint32_t size = 0;     // (end - start) * 2352, bytes of raw CD audio
    std::uint32_t dataFlag = 0; // 1 for a data track
    std::uint16_t channels = 0; // 4 for four-channel audio, else 2
    std::uint16_t trackNumber = 0;
    // The track's ISRC as the drive or image reports it: 12 letters and
    // digits ("GBAYE6800011"); empty when it reports none.
    std::string isrc;

    bool isData() const { return dataFlag != 0; }

    friend bool operator==(const TocEntry &, const TocEntry &) = default;
};

// The disc's table of contents and the drive it came from. Owns the drive
// handle while the open flag is set and closes it when it goes, so it cannot
// be copied; the operations of cd/cdDrive.h fill it.
struct DiscToc {
    std::uint32_t openFlag = 0;    // 1 while deviceHandle is open
    _CdIo *deviceHandle = nullptr; // libcdio's handle of the open drive
    // While a cue sheet is open whose data file is not "<sheet>.bin": the
    // private folder (a copy of the sheet, a link to its data file) through
    // which libcdio reads it; it goes with the handle.
    std::string imageLinks;
    std::uint8_t firstTrack = 0;
    std::uint8_t lastTrack = 0;
    RedBookAddress leadOut;           // start of the lead-out: end of the last track
    std::vector<TocEntry> trackTable; // first to last, entry of track t at t - firstTrack
    // The disc's catalogue number (its MCN, the UPC/EAN of the release): 13
    // digits; empty when the drive or image reports none (or only zeros).
    std::string catalogue;

    DiscToc() = default;
    ~DiscToc();
    DiscToc(const DiscToc &) = delete;
    DiscToc &operator=(const DiscToc &) = delete;

    // last - first + 1, or 0 when last is below first.
    int trackCount() const { return lastTrack < firstTrack ? 0 : lastTrack - firstTrack + 1; }

    // The table entry of a track number, or nullptr when it is not in the table.
    const TocEntry *entry(int track) const;
};
