/*
 * Moves the MP3 page's settings between an Mp3Settings value and the profile. Loading works over a
 * value that already holds usable defaults, so an entry that can't be used leaves its field alone.
 * Saving writes every field under the same key that loading reads, so a new setting needs a line
 * in both functions. The bitrate is checked here before it is taken, while saving writes it
 * unchecked.
 */
#include "tools/mp3Settings.h"

#include "core/profile.h"
#include "core/strings.h"

#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

using namespace mp3page;

constexpr const char *kEncoder = "Encoder";
constexpr const char *kBitrate = "Bitrate";
constexpr const char *kHighQuality = "HighQuality";
constexpr const char *kLowPriority = "LowPriority";
constexpr const char *kMp3Dir = "MP3Dir";
constexpr const char *kCustom = "Custom";
constexpr const char *kRemoveDeselect = "RemoveDeSelect";
constexpr const char *kEncoders = "Encoders";
constexpr const char *kShowToolWindows = "ShowToolWindows";
constexpr const char *kId3v2 = "ID3v2";
constexpr const char *kWriteLogAndCue = "WriteLogAndCue";
constexpr const char *kWritePlaylist = "WritePlaylist";
constexpr const char *kReplayGain = "ReplayGain";
constexpr const char *kWavListAlbum = "WavListAlbum";
constexpr const char *kCoverArt = "CoverArt";

// The limit counts UTF-8 bytes, not characters, so the text goes through UTF-8 and back; accented
// letters use up more than one byte each.
QString cutText(const QString &text)
{
    return QString::fromStdString(cutUtf8(text.toStdString(), kSettingTextBytes));
}

} // namespace

int Mp3Settings::maxEncodersAtOnce()
{
    // The lower bound keeps the range 1 to this value from being empty when loading checks the
    // stored count, even if Qt can't tell the number of cores.
    return std::max(1, QThread::idealThreadCount());
}

namespace tools {

bool bitrateInListRange(const QString &text)
{
    // Counting stops at a fourth digit, which is enough to reject the text: "1920" fails here, and
    // so does "0128", while "192k" stops at 3 digits and goes on as 192.
    constexpr int kMostDigits = 3;
    qsizetype digits = 0;
    // isDigit also accepts digits of other scripts; the ASCII test keeps to those bitrateFromText
    // reads.
    while (digits < text.size() && digits <= kMostDigits && text[digits].isDigit() && text[digits].unicode() < 0x80)
        ++digits;
    if (digits == 0 || digits > kMostDigits)
        return false;
    const int kbps = text.left(digits).toInt();
    // Entry 0 is "Default", so the smallest number is at index 1. Only the range counts, not
    // membership: 200 passes though the list has no such entry.
    return kbps >= std::atoi(kBitrates[1]) && kbps <= std::atoi(kBitrates[std::size(kBitrates) - 1]);
}

void loadMp3Settings(const Profile &profile, Mp3Settings &settings)
{
    const char *group = kMp3SettingsGroup;
    loadText(profile, group, kEncoder, settings.encoder);
    // Read into a local first, so a rejected text never reaches settings; if it stays empty it
    // fails the check below.
    QString bitrate;
    loadText(profile, group, kBitrate, bitrate);
    if (bitrate == QLatin1String(kBitrates[0]) || bitrateInListRange(bitrate))
        settings.bitrate = bitrate;
    loadBool(profile, group, kHighQuality, settings.highQuality);
    loadBool(profile, group, kLowPriority, settings.lowPriority);
    loadText(profile, group, kMp3Dir, settings.mp3Directory);
    loadText(profile, group, kCustom, settings.custom);
    loadBool(profile, group, kRemoveDeselect, settings.removeDeselect);
    // The upper limit is this machine's, so a count saved on one with more cores may be out of
    // range here.
    loadInt(profile, group, kEncoders, 1, Mp3Settings::maxEncodersAtOnce(), settings.encodersAtOnce);
    loadBool(profile, group, kShowToolWindows, settings.showToolWindows);
    loadBool(profile, group, kId3v2, settings.id3v2Tag);
    loadBool(profile, group, kWriteLogAndCue, settings.writeLogAndCue);
    loadBool(profile, group, kWritePlaylist, settings.writePlaylist);
    loadBool(profile, group, kReplayGain, settings.replayGainTags);
    loadBool(profile, group, kWavListAlbum, settings.wavListAsAlbum);
    loadBool(profile, group, kCoverArt, settings.coverArt);
}

void saveMp3Settings(Profile &profile, const Mp3Settings &settings)
{
    const char *group = kMp3SettingsGroup;
    profile.writeText(group, kEncoder, cutText(settings.encoder));
    profile.writeText(group, kBitrate, cutText(settings.bitrate));
    profile.writeBool(group, kHighQuality, settings.highQuality);
    profile.writeBool(group, kLowPriority, settings.lowPriority);
    profile.writeText(group, kMp3Dir, cutText(settings.mp3Directory));
    profile.writeText(group, kCustom, cutText(settings.custom));
    profile.writeBool(group, kRemoveDeselect, settings.removeDeselect);
    profile.writeInt(group, kEncoders, settings.encodersAtOnce);
    profile.writeBool(group, kShowToolWindows, settings.showToolWindows);
    profile.writeBool(group, kId3v2, settings.id3v2Tag);
    profile.writeBool(group, kWriteLogAndCue, settings.writeLogAndCue);
    profile.writeBool(group, kWritePlaylist, settings.writePlaylist);
    profile.writeBool(group, kReplayGain, settings.replayGainTags);
    profile.writeBool(group, kWavListAlbum, settings.wavListAsAlbum);
    profile.writeBool(group, kCoverArt, settings.coverArt);
}

} // namespace tools
