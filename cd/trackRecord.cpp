/*
 * Builds the records of audio and data tracks and the two texts derived for them, the time and the
 * cut file name. Type and time are stored as English source texts, marked for translation in the
 * "TrackRecord" context and translated only when they are shown.
 */
#include "cd/trackRecord.h"

#include "core/strings.h"

#include <QtGlobal>
#include <cstdio>

std::string formatTrackTime(unsigned minutes, unsigned seconds)
{
    char text[32];
    // The precision pads the seconds to two digits, so 3 and 7 give "3:07". Seconds above 59 are
    // not carried into the minutes.
    std::snprintf(text, sizeof text, "%u:%.2u", minutes, seconds);
    return text;
}

std::string cutTrackFileName(std::string_view fileName)
{
    return cutUtf8(fileName, kTrackFileNameMax);
}

TrackRecord makeAudioTrackRecord(std::uint32_t trackNumber, std::uint16_t minutes, std::uint16_t seconds,
                                 std::uint32_t size, std::uint32_t channels)
{
    TrackRecord record;
    record.trackNumber = trackNumber;
    record.typeText = QT_TRANSLATE_NOOP("TrackRecord", "Audio");
    record.timeText = formatTrackTime(minutes, seconds);
    record.size = size;
    record.minutes = minutes;
    record.seconds = seconds;
    record.channels = channels;
    return record;
}

TrackRecord makeDataTrackRecord(std::uint32_t trackNumber, std::uint32_t size, std::uint32_t channels)
{
    TrackRecord record;
    record.trackNumber = trackNumber;
    record.typeText = QT_TRANSLATE_NOOP("TrackRecord", "Data");
    record.timeText = QT_TRANSLATE_NOOP("TrackRecord", "N/A");
    record.size = size;
    record.dataFlag = 1;
    record.channels = channels;
    return record;
}
