#pragma once

#include <QByteArrayView>
#include <optional>

// How far a grabber or encoder has come, read from the lines it prints (one
// line at a time, as LineSplitter passes them on).
//
// lame prints its frame counter, with and without --disptime, as
//     100/193    (52%)|    0:00/    0:00|    0:00/    0:00|   169.71x|    0:00
//
// cd-paranoia prints its progress bar only to a terminal; the launcher's pipe
// gets it only with -e, one line per event, the position in 16-bit words:
//     Ripping from sector       0 (track  1 [0:00.00])
//              to sector     749 (track  1 [0:09.74])
//     ##: 14 [wrote] @ 881999
// On a terminal its bar tells the sector written last:
//      (== PROGRESS == [                              | 000749 00 ] == :^D * ==)
class ProgressReader final {
public:
    // The percentage done (0 to 100) that the line tells, or nothing.
    std::optional<int> readLine(QByteArrayView line);

private:
    std::optional<int> sectorPercent(long sector) const;

    long firstSector_ = -1;
    long lastSector_ = -1;
};

// lame's frame counter line: its percentage.
std::optional<int> lameFrameProgress(QByteArrayView line);
