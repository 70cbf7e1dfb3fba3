#include "wav/wavInfo.h"

#include "wav/wavHeader.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

enum class WavKind { Pcm, Adpcm, Alaw, Mulaw, Digi, Unknown };

WavKind kindOf(std::uint32_t formatTag)
{
    switch (formatTag) {
    case 1:
        return WavKind::Pcm;
    case 2:
    case 16:
    case 259:
        return WavKind::Adpcm;
    case 6:
    case 258:
        return WavKind::Alaw;
    case 7:
    case 257:
        return WavKind::Mulaw;
    case 21:
    case 22:
        return WavKind::Digi;
    default:
        return WavKind::Unknown;
    }
}

// ADPCM packs four times the playing time into its bytes.
std::uint32_t timeFactor(WavKind kind)
{
    switch (kind) {
    case WavKind::Pcm:
    case WavKind::Alaw:
    case WavKind::Mulaw:
        return 1;
    case WavKind::Adpcm:
        return 4;
    case WavKind::Digi:
    case WavKind::Unknown:
        break;
    }
    return 0;
}

// The byte count the MP3 estimate is taken of, kept to 32 bits without
// wrapping round for very long ADPCM files.
std::uint32_t scaledSize(std::uint32_t size, std::uint32_t factor)
{
    const std::uint64_t scaled = std::uint64_t(size) * factor;
    constexpr std::uint64_t most = std::numeric_limits<std::uint32_t>::max();
    return std::uint32_t(scaled > most ? most : scaled);
}

} // namespace

const char *wavTypeText(std::uint32_t formatTag)
{
    switch (kindOf(formatTag)) {
    case WavKind::Pcm:
        return "PCM";
    case WavKind::Adpcm:
        return "ADPCM";
    case WavKind::Alaw:
        return "ALAW";
    case WavKind::Mulaw:
        return "MULAW";
    case WavKind::Digi:
        return "DIGI?!";
    case WavKind::Unknown:
        break;
    }
    return "Unknown";
}

std::uint32_t wavBytesPerSecond(const WavInfo &info)
{
    return std::uint32_t(std::uint64_t(info.channels) * info.bits * info.sampleRate / 8);
}

std::uint32_t wavMp3SourceBytes(const WavInfo &info)
{
    if (!info.isWav)
        return 0;
    return scaledSize(info.size, timeFactor(kindOf(info.formatTag)));
}

WavInfo describeWav(std::uint32_t formatTag, std::uint32_t channels, std::uint32_t bits, std::uint32_t sampleRate,
                    std::uint32_t dataLength)
{
    WavInfo info;
    info.isWav = true;
    info.formatTag = formatTag;
    info.channels = channels;
    info.bits = bits;
    info.sampleRate = sampleRate;
    info.size = dataLength;
    info.typeText = wavTypeText(formatTag);

    const std::uint32_t factor = timeFactor(kindOf(formatTag));
    const std::uint32_t rate = wavBytesPerSecond(info);
    if (factor != 0 && rate == 0) {
        // A header with no channels, bits or rate has no playing time.
        info.timeText = "N/A";
        return info;
    }
    const std::uint64_t seconds = factor == 0 ? 0 : std::uint64_t(dataLength / rate) * factor;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%.2u", (unsigned long long)(seconds / 60), unsigned(seconds % 60));
    info.timeText = text;
    return info;
}

WavInfo describeOtherFile(const std::string &path)
{
    WavInfo info;
    info.typeText = "Unknown";
    info.timeText = "N/A";
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::ReadOnly)) {
        constexpr qint64 most = std::numeric_limits<std::uint32_t>::max();
        info.size = std::uint32_t(std::min(file.size(), most));
    }
    return info;
}

WavInfo readWavInfo(const std::string &path)
{
    WavHeader values;
    const int handle = openWavFile(path, values);
    if (handle <= 0)
        return describeOtherFile(path);
    WavInfo info =
        describeWav(values.formatTag, values.channels, values.bitsPerSample, values.sampleRate, values.dataLength);
    closeWavFile(handle);
    return info;
}
