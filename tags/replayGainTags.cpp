/*
 * Replaces the loudness values in a file's tags through callbacks run by retagFile. MP3 files get
 * TXXX frames, FLAC and Ogg Vorbis files get comment fields, and Opus files get R128 numbers
 * instead. Both editors first drop every REPLAYGAIN_ entry and then add the new ones, so a missing
 * album leaves no old REPLAYGAIN_ album values behind. For Opus the header's output gain is read
 * before retagFile opens the file, since the R128 numbers depend on it.
 */
#include "tags/replayGainTags.h"

#include "tags/retagFile.h"

#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/xiphcomment.h>

#include <QFile>
#include <algorithm>
#include <vector>

namespace {

using TagLib::String;

// Must stay in capitals: isReplayGainName compares it with the upper-cased name.
const String kPrefix("REPLAYGAIN_");

// Pairs a tag name with a pointer to the GainTags member that fills it, so one loop body serves
// both track and album values.
struct Field {
    const char *name;
    const std::string GainTags::*value;
};

const Field kTrackFields[] = {{"REPLAYGAIN_TRACK_GAIN", &GainTags::gain}, {"REPLAYGAIN_TRACK_PEAK", &GainTags::peak}};
const Field kAlbumFields[] = {{"REPLAYGAIN_ALBUM_GAIN", &GainTags::gain}, {"REPLAYGAIN_ALBUM_PEAK", &GainTags::peak}};

bool isReplayGainName(const String &name)
{
    return name.upper().startsWith(kPrefix);
}

void editId3v2(TagLib::ID3v2::Tag &tag, const ReplayGainTags &tags)
{
    // foobar2000 writes the names in small letters; one value of each.
    std::vector<TagLib::ID3v2::Frame *> doomed;
    for (TagLib::ID3v2::Frame *frame : tag.frameList("TXXX"))
        if (auto *user = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame *>(frame);
            user && isReplayGainName(user->description()))
            doomed.push_back(frame);
    for (TagLib::ID3v2::Frame *frame : doomed)
        tag.removeFrame(frame, true);
    auto add = [&](const Field &field, const GainTags &values) {
        tag.addFrame(new TagLib::ID3v2::UserTextIdentificationFrame(
            field.name, TagLib::StringList(String(values.*field.value, String::UTF8)), String::UTF8));
    };
    for (const Field &field : kTrackFields)
        add(field, tags.track);
    if (tags.album)
        for (const Field &field : kAlbumFields)
            add(field, *tags.album);
}

void editVorbisComment(TagLib::Ogg::XiphComment &comment, AudioFormat format, const ReplayGainTags &tags,
                       std::int16_t outputGain)
{
    // The keys are copied out first, because removeFields alters the map being walked.
    std::vector<String> doomed;
    for (const auto &[key, values] : comment.fieldListMap())
        if (isReplayGainName(key))
            doomed.push_back(key);
    for (const String &key : doomed)
        comment.removeFields(key);
    if (format == AudioFormat::opus) {
        // The R128 gains come on top of the header's output gain.
        auto r128 = [&](const GainTags &values) {
            // Computed as int and then held to the 16-bit range. With r128 -1000 and an output
            // gain of 256 the result is -1256; -32768 with the same gain would be -33024 and is
            // written as -32768.
            const int gain = std::clamp(int(values.r128) - outputGain, -32768, 32767);
            return String(std::to_string(gain));
        };
        // The prefix loop above does not catch R128_ names, so true replaces an old track value
        // here, and an absent album needs its own removal below.
        comment.addField("R128_TRACK_GAIN", r128(tags.track), true);
        if (tags.album)
            comment.addField("R128_ALBUM_GAIN", r128(*tags.album), true);
        else
            comment.removeFields("R128_ALBUM_GAIN");
        return;
    }
    for (const Field &field : kTrackFields)
        comment.addField(field.name, String(tags.track.*field.value, String::UTF8), true);
    if (tags.album)
        for (const Field &field : kAlbumFields)
            comment.addField(field.name, String((*tags.album).*field.value, String::UTF8), true);
}

} // namespace

std::optional<std::int16_t> opusOutputGain(const std::string &path)
{
    // The first Ogg page: "OggS", version, flags, granule position (8),
    // serial (4), sequence (4), CRC (4), segment count, segment table; then
    // the packet "OpusHead", version, channels, pre-skip (2), input rate (4),
    // output gain (2, signed, little endian).
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Enough for the longest case: 27 fixed bytes, a segment table of up to 255 bytes, and the 19
    // bytes of the basic OpusHead packet.
    const QByteArray page = file.read(27 + 255 + 19);
    if (page.size() < 27 || !page.startsWith("OggS"))
        return std::nullopt;
    // Byte 26 holds the number of segment table entries, one byte each. With one entry the packet
    // starts at 28 and the gain sits in bytes 44 and 45, so at least 46 bytes must have been read.
    const int head = 27 + std::uint8_t(page[26]);
    if (page.size() < head + 18 || page.mid(head, 8) != "OpusHead")
        return std::nullopt;
    // Each byte goes through uint8_t so that a negative char does not spread its sign into the
    // other half. Bytes 00 FF give 0xFF00, which is -256, or -1 dB.
    return std::int16_t(std::uint16_t(std::uint8_t(page[head + 16]) | std::uint8_t(page[head + 17]) << 8));
}

TagWriteResult writeReplayGainTags(const std::string &path, AudioFormat format, const ReplayGainTags &tags)
{
    // An unreadable header counts as gain 0 here; whether the file is usable at all is left to
    // retagFile.
    const std::int16_t outputGain = format == AudioFormat::opus ? opusOutputGain(path).value_or(0) : 0;
    RetagEdits edits;
    edits.id3v2 = [&](TagLib::ID3v2::Tag &tag) { editId3v2(tag, tags); };
    edits.vorbisComment = [&](TagLib::Ogg::XiphComment &comment, AudioFormat kind) {
        editVorbisComment(comment, kind, tags, outputGain);
    };
    return retagFile(path, format, edits);
}
