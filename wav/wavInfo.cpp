#include "wav/wavInfo.h"

#include "core/regularFile.h"
#include "wav/wavHeader.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class WavKind { Pcm, Adpcm, Float, Alaw, Mulaw, Digi, Unknown };

WavKind kindOf(std::uint32_t formatTag)
{
    switch (formatTag) {
    case 1:
        return WavKind::Pcm;
    case 2:  // Microsoft ADPCM
    case 16: // OKI ADPCM
    case 17: // IMA (DVI) ADPCM
    case 259:
        return WavKind::Adpcm;
    case 3: // IEEE float, also as the sub-format of an extensible file
        return WavKind::Float;
    case 6:
    case 258:
        return WavKind::Alaw;
    case 7:
    case 257:
        return WavKind::Mulaw;
    case 21:
    case 22:
        return WavKind::Digi;
    // An extensible file whose sub-format GUID was not recognised keeps tag 0xFFFE and ends here.
    default:
        return WavKind::Unknown;
    }
}

// The formats whose playing time we show; the others show 0:00 and no MP3 size.
bool hasPlayingTime(WavKind kind)
{
    return kind != WavKind::Digi && kind != WavKind::Unknown;
}

} // namespace

const char *wavTypeText(std::uint32_t formatTag)
{
    switch (kindOf(formatTag)) {
    case WavKind::Pcm:
        // The macro only marks the literal for translation and yields it unchanged, so the
        // returned pointer stays valid and the text is still untranslated.
        return QT_TRANSLATE_NOOP("WavInfo", "PCM");
    case WavKind::Adpcm:
        return QT_TRANSLATE_NOOP("WavInfo", "ADPCM");
    case WavKind::Float:
        return QT_TRANSLATE_NOOP("WavInfo", "Float");
    case WavKind::Alaw:
        return QT_TRANSLATE_NOOP("WavInfo", "ALAW");
    case WavKind::Mulaw:
        return QT_TRANSLATE_NOOP("WavInfo", "MULAW");
    case WavKind::Digi:
        return QT_TRANSLATE_NOOP("WavInfo", "DIGI?!");
    case WavKind::Unknown:
        break;
    }
    return QT_TRANSLATE_NOOP("WavInfo", "Unknown");
}

std::uint32_t wavBytesPerSecond(const WavInfo &info)
{
    return info.byteRate;
}

std::uint32_t wavMp3SourceBytes(const WavInfo &info)
{
    if (!info.isWav || !hasPlayingTime(kindOf(info.formatTag)))
        return 0;
    return info.size;
}

WavInfo describeWav(std::uint32_t formatTag, std::uint32_t channels, std::uint32_t bits, std::uint32_t sampleRate,
                    std::uint32_t byteRate, std::uint32_t dataLength)
{
    WavInfo info;
    info.isWav = true;
    info.formatTag = formatTag;
    info.channels = channels;
    info.bits = bits;
    info.sampleRate = sampleRate;
    info.byteRate = byteRate;
    info.size = dataLength;
    info.typeText = wavTypeText(formatTag);

    // The header's byte rate is the rate of the bytes as stored, compressed
    // or not, so one division gives the playing time of every format.
    const bool timed = hasPlayingTime(kindOf(formatTag));
    // Guards the division below. Kinds without a playing time skip this and show 0:00 even when
    // the rate is 0.
    if (timed && byteRate == 0) {
        info.timeText = QT_TRANSLATE_NOOP("WavInfo", "N/A");
        return info;
    }
    // Whole seconds, rounded down: 11000000 bytes at 176400 per second give 62, shown as "1:02".
    const std::uint32_t seconds = timed ? dataLength / byteRate : 0;
    char text[32];
    // Minutes are not carried into hours: 3661 seconds read "61:01".
    std::snprintf(text, sizeof text, "%u:%.2u", unsigned(seconds / 60), unsigned(seconds % 60));
    info.timeText = text;
    return info;
}

namespace {

// A file that is no WAV file, of this length.
WavInfo otherFile(std::uint64_t size)
{
    WavInfo info;
    info.typeText = QT_TRANSLATE_NOOP("WavInfo", "Unknown");
    info.timeText = QT_TRANSLATE_NOOP("WavInfo", "N/A");
    info.size = std::uint32_t(std::min<std::uint64_t>(size, std::numeric_limits<std::uint32_t>::max()));
    return info;
}

} // namespace

WavInfo describeOtherFile(const std::string &path)
{
    WavInfo info = otherFile(0);
    // A pipe or device shows as a file that cannot be opened.
    const int fd = openRegularFile(path);
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            constexpr std::uint64_t most = std::numeric_limits<std::uint32_t>::max();
            info.size = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(st.st_size), most));
        }
        ::close(fd);
    }
    return info;
}

WavInfo readWavInfo(const std::string &path)
{
    WavHeader values;
    std::uint64_t fileSize = 0;
    switch (readWavHeader(path, values, fileSize)) {
    case WavRead::Wave:
        return describeWav(values.formatTag, values.channels, values.bitsPerSample, values.sampleRate,
                           values.byteRate, values.dataLength);
    case WavRead::NotWave:
        return otherFile(fileSize);
    case WavRead::NotOpened:
        break;
    }
    // A pipe or device shows as a file that cannot be opened.
    return otherFile(0);
}
