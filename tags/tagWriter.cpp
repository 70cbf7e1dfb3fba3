/*
 * Writes a track's names, numbers and ids into MP3, FLAC, Ogg Vorbis and Opus files, and converts
 * between TrackRecord and TrackTags. writeTags picks the writer by format: writeMp3 fills ID3v2
 * frames, while writeFlac and writeOgg share fillVorbisComment. The table kIdFields drives the ids
 * in both schemes. An empty value removes its frame or field, whereas MP3 frames and Vorbis fields
 * not handled here stay. Edits are held in memory until the save, so a check that fails before it
 * leaves the file as it was.
 */
#include "tags/tagWriter.h"

#include "cd/trackRecord.h"
#include "tags/id3.h"

#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <QCoreApplication>
#include <QLatin1StringView>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

using TagLib::String;

// Where MusicBrainz's own tagger keeps the ids and the release's texts.
// ID3v2: the recording id in a UFID frame of owner "http://musicbrainz.org",
// the others in TXXX frames named as below. Vorbis comments: the fields
// named as below.
constexpr const char *kMusicBrainzOwner = "http://musicbrainz.org";

// One value with its name in both tagging schemes; the member pointer lets the writers loop over
// the table instead of naming each value.
struct IdField {
    const std::string TrackTags::*value;
    const char *id3Description; // TXXX description; nullptr: the UFID frame
    const char *vorbisKey;
};

// A new row is picked up by both writeMp3 and fillVorbisComment. Only one row may have a null
// description, since setRecordingId replaces the single MusicBrainz UFID frame.
const IdField kIdFields[] = {
    {&TrackTags::musicBrainzReleaseId, "MusicBrainz Album Id", "MUSICBRAINZ_ALBUMID"},
    {&TrackTags::musicBrainzArtistId, "MusicBrainz Artist Id", "MUSICBRAINZ_ARTISTID"},
    {&TrackTags::musicBrainzAlbumArtistId, "MusicBrainz Album Artist Id", "MUSICBRAINZ_ALBUMARTISTID"},
    {&TrackTags::musicBrainzReleaseGroupId, "MusicBrainz Release Group Id", "MUSICBRAINZ_RELEASEGROUPID"},
    {&TrackTags::musicBrainzReleaseTrackId, "MusicBrainz Release Track Id", "MUSICBRAINZ_RELEASETRACKID"},
    {&TrackTags::musicBrainzDiscId, "MusicBrainz Disc Id", "MUSICBRAINZ_DISCID"},
    {&TrackTags::releaseCountry, "MusicBrainz Album Release Country", "RELEASECOUNTRY"},
    {&TrackTags::releaseStatus, "MusicBrainz Album Status", "RELEASESTATUS"},
    {&TrackTags::releaseType, "MusicBrainz Album Type", "RELEASETYPE"},
    {&TrackTags::musicBrainzRecordingId, nullptr, "MUSICBRAINZ_TRACKID"},
};

// Without the explicit encoding TagLib would read the bytes as Latin-1 and garble anything beyond
// ASCII.
String utf8(const std::string &text)
{
    return String(text, String::UTF8);
}

// The values of an id field: its ids, separated by "/".
TagLib::StringList idValues(const std::string &text)
{
    TagLib::StringList values;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further "/" the end is the text's size, so the last piece is taken too and
        // start then passes the size, which ends the loop. "a/b" has size 3: the pieces are 0 to 1
        // and 2 to 3, then start is 4.
        const std::size_t end = std::min(text.find('/', start), text.size());
        // Skips empty pieces: "a//b" gives two values, and an empty text or a lone "/" gives none.
        if (end > start)
            values.append(utf8(text.substr(start, end - start)));
        start = end + 1;
    }
    return values;
}

// "n", or "n/total" when the total is known; empty for no number.
std::string numberText(std::uint32_t number, std::uint32_t total)
{
    // 3 of 12 gives "3/12", 3 with total 0 gives "3", and 0 of 12 gives an empty text, which makes
    // setTextFrame remove the frame.
    if (number == 0)
        return {};
    std::string text = std::to_string(number);
    if (total != 0)
        text += "/" + std::to_string(total);
    return text;
}

// For Vorbis comments, which keep number and total in separate fields; 0 becomes empty and so
// removes the field.
std::string plainNumber(std::uint32_t number)
{
    return number == 0 ? std::string() : std::to_string(number);
}

// The reason must be a literal marked with QT_TRANSLATE_NOOP in the context "TagWriter", because
// it is translated here and not at the call.
TagWriteResult failure(const std::string &path, const char *why)
{
    return {false, QCoreApplication::translate("TagWriter", "Could not write the tags to %1: %2")
                       .arg(QString::fromStdString(path), QCoreApplication::translate("TagWriter", why))
                       .toStdString()};
}

// --- ID3v2 --------------------------------------------------------------

void setTextFrame(TagLib::ID3v2::Tag &tag, const char *id, const std::string &text)
{
    // Removes every frame of this id, so repeated frames left by another program collapse into the
    // one added below.
    tag.removeFrames(id);
    if (text.empty())
        return;
    // The unique_ptr owns the frame until addFrame takes it over; release() keeps it from being
    // deleted twice.
    auto frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(id, String::UTF8);
    frame->setText(utf8(text));
    tag.addFrame(frame.release());
}

// Removes the frames of one id that have the class Frame and satisfy match. A frame TagLib has
// parsed into another class fails the cast and stays.
template <class Frame, class Match> void removeFramesWhere(TagLib::ID3v2::Tag &tag, const char *id, Match match)
{
    // frameList refers to the tag's own list, which removeFrame changes, so the frames are
    // gathered before the first removal.
    std::vector<TagLib::ID3v2::Frame *> doomed;
    for (TagLib::ID3v2::Frame *frame : tag.frameList(id))
        if (auto *typed = dynamic_cast<Frame *>(frame); typed && match(*typed))
            doomed.push_back(frame);
    for (TagLib::ID3v2::Frame *frame : doomed)
        tag.removeFrame(frame, true);
}

void setComment(TagLib::ID3v2::Tag &tag, const std::string &text)
{
    // Only the plain comment: comments with a description are other
    // programs' (players keep their volume data there).
    removeFramesWhere<TagLib::ID3v2::CommentsFrame>(
        tag, "COMM", [](const TagLib::ID3v2::CommentsFrame &frame) { return frame.description().isEmpty(); });
    if (text.empty())
        return;
    auto frame = std::make_unique<TagLib::ID3v2::CommentsFrame>(String::UTF8);
    // A COMM frame carries a three-letter language code; this one is written whatever language the
    // text is in.
    frame->setLanguage("eng");
    frame->setText(utf8(text));
    tag.addFrame(frame.release());
}

void setUserText(TagLib::ID3v2::Tag &tag, const char *description, const std::string &text)
{
    // Descriptions are compared ignoring case, so a frame another program wrote as "MUSICBRAINZ
    // ALBUM ID" is replaced and not left beside the new one.
    const String wanted(description);
    removeFramesWhere<TagLib::ID3v2::UserTextIdentificationFrame>(
        tag, "TXXX", [&](const TagLib::ID3v2::UserTextIdentificationFrame &frame) {
            return frame.description().upper() == wanted.upper();
        });
    // Several ids become several values of one TXXX frame. The old frame is already gone here, so
    // a text without values just clears it.
    const TagLib::StringList values = idValues(text);
    if (values.isEmpty())
        return;
    tag.addFrame(new TagLib::ID3v2::UserTextIdentificationFrame(wanted, values, String::UTF8));
}

// Frames of other owners stay, since a UFID frame belongs to the database its owner names. The id
// is stored whole as raw bytes, not split at "/" as in setUserText.
void setRecordingId(TagLib::ID3v2::Tag &tag, const std::string &id)
{
    removeFramesWhere<TagLib::ID3v2::UniqueFileIdentifierFrame>(
        tag, "UFID",
        [](const TagLib::ID3v2::UniqueFileIdentifierFrame &frame) { return frame.owner() == kMusicBrainzOwner; });
    if (id.empty())
        return;
    tag.addFrame(new TagLib::ID3v2::UniqueFileIdentifierFrame(kMusicBrainzOwner,
                                                              TagLib::ByteVector(id.data(), unsigned(id.size()))));
}

} // namespace

// Applies the same test as writeMp3, so a file refused here would also be refused there as "not an
// MP3 file". The frame offset carries the decision: being open and valid does not show that the
// file holds any MPEG audio.
bool isMpegAudioFile(const std::string &path)
{
    TagLib::MPEG::File file(path.c_str(), false);
    return file.isOpen() && file.isValid() && file.firstFrameOffset() >= 0;
}

namespace {

TagWriteResult writeMp3(const std::string &path, const TrackTags &tags)
{
    TagLib::MPEG::File file(path.c_str(), false);
    // TagLib would put a tag before anything; a file without one audio frame
    // is no MP3 file.
    if (!file.isOpen() || !file.isValid() || file.firstFrameOffset() < 0)
        return failure(path, QT_TRANSLATE_NOOP("TagWriter", "not an MP3 file"));
    if (file.readOnly())
        return failure(path, QT_TRANSLATE_NOOP("TagWriter", "the file cannot be written"));
    // With true the tag is created when the file has none, so the reference is valid. The file
    // owns the tag, which must not be used after the file is gone.
    TagLib::ID3v2::Tag &tag = *file.ID3v2Tag(true);
    setTextFrame(tag, "TIT2", tags.title);
    setTextFrame(tag, "TPE1", tags.artist);
    setTextFrame(tag, "TALB", tags.album);
    setTextFrame(tag, "TPE2", tags.albumArtist);
    // TDRC is the ID3v2.4 date frame and takes a bare year as well as a full date; it goes with
    // the v4 passed to save below.
    setTextFrame(tag, "TDRC", dateTextOf(tags));
    setTextFrame(tag, "TCON", genreTextOf(tags));
    setTextFrame(tag, "TRCK", numberText(tags.trackNumber, tags.trackTotal));
    setTextFrame(tag, "TPOS", numberText(tags.discNumber, tags.discTotal));
    setTextFrame(tag, "TSRC", tags.isrc);
    setComment(tag, tags.comment);
    // The row without a TXXX description is the recording id, which goes into the UFID frame
    // instead.
    for (const IdField &field : kIdFields) {
        if (field.id3Description)
            setUserText(tag, field.id3Description, tags.*field.value);
        else
            setRecordingId(tag, tags.*field.value);
    }
    // Only the ID3v2 tag is written: an ID3v1 or APE tag in the file stays
    // as it is, and nothing of it is copied into the new tag.
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate))
        return failure(path, QT_TRANSLATE_NOOP("TagWriter", "saving failed"));
    return {true, {}};
}

// --- Vorbis comments ----------------------------------------------------

void setField(TagLib::Ogg::XiphComment &comment, const char *key, const std::string &text)
{
    // The removal comes first and without a condition, so an empty text deletes the field and a
    // filled one never stands beside an old value.
    comment.removeFields(key);
    if (!text.empty())
        comment.addField(key, utf8(text), true);
}

// Used for FLAC, Ogg Vorbis and Opus alike. Each field named here is replaced or removed; other
// fields, such as ReplayGain values, are not touched.
void fillVorbisComment(TagLib::Ogg::XiphComment &comment, const TrackTags &tags)
{
    setField(comment, "TITLE", tags.title);
    setField(comment, "ARTIST", tags.artist);
    setField(comment, "ALBUM", tags.album);
    setField(comment, "ALBUMARTIST", tags.albumArtist);
    setField(comment, "DATE", dateTextOf(tags));
    setField(comment, "GENRE", genreTextOf(tags));
    setField(comment, "TRACKNUMBER", plainNumber(tags.trackNumber));
    // A total is written only along with its number, as in numberText: track 0 of 12 writes
    // neither field.
    setField(comment, "TRACKTOTAL", tags.trackNumber == 0 ? std::string() : plainNumber(tags.trackTotal));
    setField(comment, "DISCNUMBER", plainNumber(tags.discNumber));
    setField(comment, "DISCTOTAL", tags.discNumber == 0 ? std::string() : plainNumber(tags.discTotal));
    // The older names of the two totals would contradict the new ones.
    comment.removeFields("TOTALTRACKS");
    comment.removeFields("TOTALDISCS");
    setField(comment, "COMMENT", tags.comment);
    setField(comment, "ISRC", tags.isrc);
    // The recording id needs no special case here, as it has a Vorbis key like the others.
    for (const IdField &field : kIdFields) {
        comment.removeFields(field.vorbisKey);
        // With false each value is added beside the earlier ones, so two ids become two fields of
        // the same key; true would keep only the last. That is why the old fields are removed
        // before the loop.
        for (const String &value : idValues(tags.*field.value))
            comment.addField(field.vorbisKey, value, false);
    }
}

// The format's class comes in as File and its failure text as kind. The test for a null tag() must
// precede the dereference below.
template <class File> TagWriteResult writeOgg(const std::string &path, const TrackTags &tags, const char *kind)
{
    File file(path.c_str(), false);
    if (!file.isOpen() || !file.isValid() || !file.tag())
        return failure(path, kind);
    if (file.readOnly())
        return failure(path, QT_TRANSLATE_NOOP("TagWriter", "the file cannot be written"));
    fillVorbisComment(*file.tag(), tags);
    if (!file.save())
        return failure(path, QT_TRANSLATE_NOOP("TagWriter", "saving failed"));
    return {true, {}};
}

TagWriteResult writeFlac(const std::string &path, const TrackTags &tags)
{
    TagLib::FLAC::File file(path.c_str(), false);
    if (!file.isOpen() || !file.isValid())
        return failure(path, QT_TRANSLATE_NOOP("TagWriter", "not a FLAC file"));
    if (file.readOnly())
        return failure(path, QT_TRANSLATE_NOOP("TagWriter", "the file cannot be written"));
    // A FLAC file carries Vorbis comments only; ID3 tags in one are a
    // tagger's mistake that some players trip over.
    file.strip(TagLib::FLAC::File::ID3v1 | TagLib::FLAC::File::ID3v2);
    // Created when the file has no Vorbis comment yet, so a FLAC file without tags works too.
    fillVorbisComment(*file.xiphComment(true), tags);
    if (!file.save())
        return failure(path, QT_TRANSLATE_NOOP("TagWriter", "saving failed"));
    return {true, {}};
}

} // namespace

// Expects the extension without its dot: "MP3" and "mp3" match, ".mp3" gives nothing.
std::optional<AudioFormat> audioFormatForExtension(std::string_view extension)
{
    // The view takes the length along, since a string_view need not end in a NUL.
    const QLatin1StringView text(extension.data(), qsizetype(extension.size()));
    auto is = [&](const char *name) { return text.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0; };
    if (is("mp3"))
        return AudioFormat::mp3;
    if (is("flac"))
        return AudioFormat::flac;
    if (is("ogg") || is("oga"))
        return AudioFormat::oggVorbis;
    if (is("opus"))
        return AudioFormat::opus;
    return std::nullopt;
}

// Gathers the tag values from the record's tag block, its names and its own fields; the track
// total is not in the record and comes from the caller. The reverse is applyTrackTags, so a value
// added to one usually belongs in the other.
TrackTags trackTagsOf(const TrackRecord &record, std::uint32_t trackTotal)
{
    TrackTags tags;
    tags.title = record.tag.title;
    tags.artist = record.tag.artist;
    tags.album = record.tag.album;
    tags.year = record.tag.year;
    tags.date = record.names.date;
    tags.genre = record.tag.genre;
    // Derived from the genre text, so it is kId3NoGenre for a genre outside the ID3v1 list; the
    // text itself is still written in full.
    tags.id3Genre = id3GenreNumber(record.tag.genre);
    tags.comment = record.tag.comment;
    tags.trackNumber = record.trackNumber;
    tags.trackTotal = trackTotal;
    const TrackNames &names = record.names;
    tags.albumArtist = names.albumArtist;
    tags.discNumber = names.discNumber;
    tags.discTotal = names.discTotal;
    tags.musicBrainzReleaseId = names.releaseId;
    tags.musicBrainzRecordingId = names.recordingId;
    // An artist the user has typed is no longer the one the id names.
    tags.musicBrainzArtistId = record.tag.artist == names.artistIdOf ? names.artistId : std::string();
    tags.musicBrainzAlbumArtistId = names.albumArtistId;
    tags.musicBrainzReleaseGroupId = names.releaseGroupId;
    tags.musicBrainzReleaseTrackId = names.releaseTrackId;
    tags.musicBrainzDiscId = names.discId;
    tags.releaseCountry = names.releaseCountry;
    tags.releaseStatus = names.releaseStatus;
    tags.releaseType = names.releaseType;
    tags.isrc = record.isrc;
    return tags;
}

// Copies edited values back into the record. The track number, the track total, the ISRC and the
// genre number are not copied, so changes to those in tags have no effect on the record.
void applyTrackTags(TrackRecord &record, const TrackTags &tags)
{
    record.tag.title = tags.title;
    record.tag.artist = tags.artist;
    record.tag.album = tags.album;
    record.tag.year = tags.year;
    record.tag.genre = tags.genre;
    record.tag.comment = tags.comment;
    TrackNames &names = record.names;
    names.albumArtist = tags.albumArtist;
    names.discNumber = tags.discNumber;
    names.discTotal = tags.discTotal;
    names.releaseId = tags.musicBrainzReleaseId;
    names.recordingId = tags.musicBrainzRecordingId;
    names.artistId = tags.musicBrainzArtistId;
    // Ties the id to the artist text it came with, so trackTagsOf hands the id out again until the
    // artist is changed.
    names.artistIdOf = tags.artist;
    names.albumArtistId = tags.musicBrainzAlbumArtistId;
    names.releaseGroupId = tags.musicBrainzReleaseGroupId;
    names.releaseTrackId = tags.musicBrainzReleaseTrackId;
    names.discId = tags.musicBrainzDiscId;
    names.releaseCountry = tags.releaseCountry;
    names.releaseStatus = tags.releaseStatus;
    names.releaseType = tags.releaseType;
    names.date = tags.date;
}

// The text wins over the number; the number's name is used only when there is no text. With
// neither the result is empty, and the writers then remove the genre.
std::string genreTextOf(const TrackTags &tags)
{
    if (!tags.genre.empty())
        return tags.genre;
    return std::string(id3GenreName(tags.id3Genre));
}

std::string dateTextOf(const TrackTags &tags)
{
    // The fuller date counts only while it agrees with the year. Year "1994" with date
    // "1994-05-31" gives the date, but a year changed to "1995" gives "1995". The test for an
    // empty year is needed because every text starts with an empty one: without it, a cleared year
    // would bring the date back.
    if (!tags.year.empty() && tags.date.size() > tags.year.size() && tags.date.starts_with(tags.year))
        return tags.date;
    return tags.year;
}

TagWriteResult writeTags(const std::string &path, AudioFormat format, const TrackTags &tags)
{
    switch (format) {
    case AudioFormat::mp3:
        return writeMp3(path, tags);
    case AudioFormat::flac:
        return writeFlac(path, tags);
    case AudioFormat::oggVorbis:
        return writeOgg<TagLib::Ogg::Vorbis::File>(path, tags,
                                                   QT_TRANSLATE_NOOP("TagWriter", "not an Ogg Vorbis file"));
    case AudioFormat::opus:
        return writeOgg<TagLib::Ogg::Opus::File>(path, tags, QT_TRANSLATE_NOOP("TagWriter", "not an Opus file"));
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return failure(path, QT_TRANSLATE_NOOP("TagWriter", "unknown format"));
}
