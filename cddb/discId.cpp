#include "cddb/discId.h"

#include "cd/discToc.h"

#include <algorithm>

namespace {

unsigned startSeconds(const RedBookAddress &address)
{
    return address.minute * 60u + address.second;
}

unsigned digitSum(unsigned value)
{
    unsigned sum = 0;
    for (; value > 0; value /= 10)
        sum += value % 10;
    return sum;
}

// The entries the id is made of: the track count, but never more than the
// table holds.
std::size_t entriesUsed(const DiscToc &toc)
{
    return std::min(std::size_t(toc.trackCount()), toc.trackTable.size());
}

} // namespace

std::uint32_t computeDiscId(const DiscToc &toc)
{
    unsigned total = 0;
    for (std::size_t i = 0; i < entriesUsed(toc); ++i)
        total += digitSum(startSeconds(toc.trackTable[i].start));
    return (total % 255) << 24 | std::uint32_t(discLengthSeconds(toc)) << 8 | std::uint32_t(toc.trackCount() & 0xff);
}

std::uint16_t discLengthSeconds(const DiscToc &toc)
{
    // A disc without tracks has no first start to measure from.
    if (entriesUsed(toc) == 0)
        return 0;
    return std::uint16_t(startSeconds(toc.leadOut) - startSeconds(toc.trackTable[0].start));
}

std::uint32_t trackFrameOffset(const DiscToc &toc, int index)
{
    if (index < 0 || std::size_t(index) >= toc.trackTable.size())
        return 0;
    const RedBookAddress &start = toc.trackTable[std::size_t(index)].start;
    return start.frame + 75u * start.second + 4500u * start.minute;
}

unsigned discTotalSeconds(const DiscToc &toc)
{
    const RedBookAddress &leadOut = toc.leadOut;
    return (leadOut.frame + 75u * leadOut.second + 4500u * leadOut.minute) / 75u;
}
