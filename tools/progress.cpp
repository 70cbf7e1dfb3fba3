/*
 * Reads the percentage done out of single lines printed by lame or cd-paranoia.
 * ProgressReader::readLine first tries the line as a lame frame counter and then as one of the
 * cd-paranoia forms, each reading with its own Scan from the start of the line. The two sector
 * lines yield no percentage but set the range that sectorPercent divides by, so they have to come
 * before the lines that tell a position.
 */
#include "tools/progress.h"

#include <algorithm>

namespace {

constexpr long kWordsPerSector = 1176; // 2352 bytes of 16-bit samples

// A cursor over one line.
class Scan {
public:
    explicit Scan(QByteArrayView line) : line_(line) {}

    void skipBlanks()
    {
        while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t'))
            ++at_;
    }
    bool take(char c)
    {
        if (at_ < line_.size() && line_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool take(QByteArrayView text)
    {
        // The cursor stays put on a mismatch, so readLine can try one prefix after another with
        // the same Scan.
        if (!line_.sliced(at_).startsWith(text))
            return false;
        at_ += text.size();
        return true;
    }
    // A decimal number of up to 12 digits.
    std::optional<long> number()
    {
        long value = 0;
        qsizetype digits = 0;
        // Digits past the twelfth stay unread, which bounds the value.
        while (at_ < line_.size() && line_[at_] >= '0' && line_[at_] <= '9' && digits < 12) {
            value = value * 10 + (line_[at_] - '0');
            ++at_;
            ++digits;
        }
        return digits > 0 ? std::optional<long>(value) : std::nullopt;
    }
    // Moves past the next occurrence of text.
    bool skipPast(QByteArrayView text)
    {
        const qsizetype found = line_.sliced(at_).indexOf(text);
        if (found < 0)
            return false;
        at_ += found + text.size();
        return true;
    }

private:
    QByteArrayView line_;
    qsizetype at_ = 0;
};

} // namespace

std::optional<int> lameFrameProgress(QByteArrayView line)
{
    Scan scan(line);
    scan.skipBlanks();
    if (!scan.number() || !scan.take('/'))
        return std::nullopt;
    scan.number(); // the frame count is blank on the first line
    scan.skipBlanks();
    if (!scan.take('('))
        return std::nullopt;
    scan.skipBlanks();
    const std::optional<long> percent = scan.number();
    if (!percent || !scan.take("%)|"))
        return std::nullopt;
    return int(std::min(*percent, 100L));
}

std::optional<int> ProgressReader::sectorPercent(long sector) const
{
    // Both ends start at -1, so nothing is told until a usable range has been read.
    if (firstSector_ < 0 || lastSector_ < firstSector_)
        return std::nullopt;
    // Both ends belong to the range and the sector itself counts as done: with sectors 0 to 749,
    // sector 374 gives 375 * 100 / 750 = 50.
    const long done = std::clamp(sector - firstSector_ + 1, 0L, lastSector_ - firstSector_ + 1);
    return int(done * 100 / (lastSector_ - firstSector_ + 1));
}

std::optional<int> ProgressReader::readLine(QByteArrayView line)
{
    if (std::optional<int> percent = lameFrameProgress(line))
        return percent;

    Scan scan(line);
    scan.skipBlanks();
    if (scan.take("##:")) {
        scan.skipBlanks();
        const std::optional<long> event = scan.number();
        if (!event || !scan.skipPast("] @ "))
            return std::nullopt;
        const std::optional<long> position = scan.number();
        // This event needs neither a position nor a known range.
        if (*event == 15) // finished
            return 100;
        if (*event != 14 || !position) // only what is written counts
            return std::nullopt;
        // With sectors 0 to 749, position 881999 / 1176 is sector 749, which gives 100.
        return sectorPercent(*position / kWordsPerSector);
    }
    if (scan.take("Ripping from sector")) {
        scan.skipBlanks();
        if (const std::optional<long> sector = scan.number())
            firstSector_ = *sector;
        return std::nullopt;
    }
    if (scan.take("to sector")) {
        scan.skipBlanks();
        if (const std::optional<long> sector = scan.number())
            lastSector_ = *sector;
        return std::nullopt;
    }
    if (scan.take("(== PROGRESS == [") && scan.skipPast("| ")) {
        // Dots stand where the sector number would be: the sector before the first gives 0
        // percent.
        if (scan.take("......"))
            return sectorPercent(firstSector_ - 1);
        if (const std::optional<long> sector = scan.number())
            return sectorPercent(*sector);
    }
    return std::nullopt;
}
