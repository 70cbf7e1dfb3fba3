#include "cd/cdText.h"

#include "cd/cdDrive.h"

#include <cdio/cdio.h>
#include <cdio/cdtext.h>

namespace {

std::string field(const cdtext_t *cdtext, cdtext_field_t key, track_t track)
{
    const char *value = cdtext_get_const(cdtext, key, track);
    return value ? std::string(value) : std::string();
}

} // namespace

const CdText::Track *CdText::track(int number) const
{
    for (const Track &entry : tracks)
        if (entry.number == number)
            return &entry;
    return nullptr;
}

std::optional<CdText> readCdText(const DiscToc &toc)
{
    if (!toc.openFlag || !toc.deviceHandle)
        return std::nullopt;
    CdIo_t *cdio = toc.deviceHandle;
    // Owned by the handle; it goes with it.
    const cdtext_t *cdtext = cdio_get_cdtext(cdio);
    if (!cdtext)
        return std::nullopt;
    CdText text;
    text.title = field(cdtext, CDTEXT_FIELD_TITLE, 0);
    text.performer = field(cdtext, CDTEXT_FIELD_PERFORMER, 0);
    bool any = !text.title.empty() || !text.performer.empty();
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK) {
        for (int number = first; number < first + count; ++number) {
            CdText::Track track;
            track.number = number;
            track.title = field(cdtext, CDTEXT_FIELD_TITLE, track_t(number));
            track.performer = field(cdtext, CDTEXT_FIELD_PERFORMER, track_t(number));
            any = any || !track.title.empty() || !track.performer.empty();
            text.tracks.push_back(std::move(track));
        }
    }
    if (!any)
        return std::nullopt;
    return text;
}

std::optional<CdText> readCdTextOfDrive(const std::string &deviceName)
{
    DiscToc toc;
    if (!openDrive(toc, deviceName))
        return std::nullopt;
    std::optional<CdText> text = readCdText(toc);
    closeDrive(toc);
    return text;
}
