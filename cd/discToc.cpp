/*
 * Releases the drive with its table and looks up entries by track number.
 */
#include "cd/discToc.h"

#include "cd/cdDrive.h"

DiscToc::~DiscToc()
{
    destroyDiscToc(*this);
}

const TocEntry *DiscToc::entry(int track) const
{
    // With firstTrack 3, track 5 has index 2.
    const int index = track - firstTrack;
    if (index < 0 || index >= int(trackTable.size()))
        return nullptr;
    return &trackTable[std::size_t(index)];
}
