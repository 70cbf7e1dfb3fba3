// Tags written into files the real encoders make, read back by TagLib and by
// an independent reader (mutagen, through tests/support/scripts/readTags.py).

#include "tools/toolCommandSupport.h"

#include "cd/trackRecord.h"
#include "tags/id3.h"
#include "tags/tagWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <map>
#include <string>
#include <vector>

using namespace toolcommandtest;

namespace {

// Key -> texts, one text per frame or field: a field written twice shows as
// two texts. ID3v2 keys as mutagen names them ("TXXX:<description>",
// "UFID:<owner>", "COMM:<description>:<language>").
using Fields = std::map<std::string, std::vector<std::string>>;

// The Debian interpreter, which python3-mutagen is installed for.
constexpr const char *kPython = "/usr/bin/python3";
// The macro has to expand to a string literal, because it is joined to the rest of the path at
// compile time, inside QStringLiteral.
const QString kReadTags = QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/scripts/readTags.py");

// One row per format under test. The extension serves twice: it names the made file, and it is the
// first argument of readTags.py, telling the script how to read the file. The name ends up in test
// names, so it may hold only letters, digits and underscores.
struct FormatCase {
    AudioFormat format;
    const char *name;
    const char *extension;
    const char *program;
};

// The order of the rows matters: tests that need a single format take kFormats[0] as MP3 and
// kFormats[1] as FLAC. A new format belongs at the end.
const FormatCase kFormats[] = {
    {AudioFormat::mp3, "Mp3", "mp3", "lame"},
    {AudioFormat::flac, "Flac", "flac", "flac"},
    {AudioFormat::oggVorbis, "OggVorbis", "ogg", "oggenc"},
    {AudioFormat::opus, "Opus", "opus", "opusenc"},
};

// True only when the program ended by itself with exit code 0. Anything else is recorded as a test
// failure here, with the program's error output where it ran to an end, so callers need only stop
// and return.
bool runProgram(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // False both when the program could not be started and when it still runs after 60 seconds. In
    // the second case the QProcess destructor kills it on the way out.
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " could not be run or did not end";
        return false;
    }
    // Taken before the exit code is looked at, so the caller's buffer is filled even when the
    // program then counts as failed.
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// Makes a file of the format from a one-second WAV with the real encoder;
// ownTags are the encoder's options that give the file a tag of its own.
bool encodeFile(const FormatCase &format, const std::string &wav, const std::string &out,
                const QStringList &ownTags = {})
{
    const QString in = QString::fromStdString(wav);
    const QString to = QString::fromStdString(out);
    QStringList arguments;
    // The encoders differ in how they take their files: lame and opusenc want input then output,
    // while flac and oggenc name the output with -o. ownTags goes before the file names in each
    // case.
    switch (format.format) {
    case AudioFormat::mp3:
        arguments << QStringLiteral("--quiet") << ownTags << in << to;
        break;
    case AudioFormat::flac:
        // Without -f flac refuses to overwrite an output file that already exists.
        arguments << QStringLiteral("--silent") << QStringLiteral("-f") << ownTags << QStringLiteral("-o") << to << in;
        break;
    case AudioFormat::oggVorbis:
        arguments << QStringLiteral("--quiet") << ownTags << QStringLiteral("-o") << to << in;
        break;
    case AudioFormat::opus:
        arguments << QStringLiteral("--quiet") << ownTags << in << to;
        break;
    }
    return runProgram(QString::fromUtf8(format.program), arguments);
}

// The file's tags as mutagen reads them; for MP3 also the ID3v2 version and
// the text encoding of every text frame.
struct MutagenTags {
    Fields fields;
    // The parts of the version in order, so an ID3v2.4 tag shows as {2, 4, 0}.
    std::vector<int> version;
    // Keyed like fields; the value is the encoding byte of ID3v2, where 3 stands for UTF-8.
    std::map<std::string, int> encodings;
};

// Turns the script's JSON object into MutagenTags. A failed run, unreadable JSON or an absent
// member gives empty containers instead of an error, so the comparison in the calling test is what
// fails then.
MutagenTags readWithMutagen(const FormatCase &format, const std::string &path)
{
    MutagenTags tags;
    QByteArray output;
    if (!runProgram(QString::fromUtf8(kPython),
                    {kReadTags, QString::fromUtf8(format.extension), QString::fromStdString(path)}, &output))
        return tags;
    const QJsonObject object = QJsonDocument::fromJson(output).object();
    const QJsonObject fields = object.value(QStringLiteral("fields")).toObject();
    // A key enters the map only together with a text: a JSON field with an empty array leaves no
    // entry, which matches expectedFields, where an empty value has no key either.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        for (const QJsonValue &text : it.value().toArray())
            tags.fields[it.key().toStdString()].push_back(text.toString().toStdString());
    for (const QJsonValue &number : object.value(QStringLiteral("version")).toArray())
        tags.version.push_back(number.toInt());
    const QJsonObject encodings = object.value(QStringLiteral("encodings")).toObject();
    for (auto it = encodings.begin(); it != encodings.end(); ++it)
        tags.encodings[it.key().toStdString()] = it.value().toInt();
    return tags;
}

// The argument true asks TagLib for UTF-8. Without it the result would be Latin-1, and the
// Japanese titles could not be compared with the expected bytes.
std::string text(const TagLib::String &s)
{
    return s.to8Bit(true);
}

// The ID3v2 tag as TagLib reads it; every text frame must be UTF-8.
Fields id3v2WithTagLib(const std::string &path, int *majorVersion = nullptr)
{
    Fields fields;
    // The false skips reading the audio properties, since only the tag is of interest.
    TagLib::MPEG::File file(path.c_str(), false);
    EXPECT_TRUE(file.isValid()) << path;
    // hasID3v2Tag() is asked first because it tells whether the file on disk has such a tag;
    // TagLib may hand out a tag object in memory regardless of that.
    TagLib::ID3v2::Tag *tag = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    if (!tag)
        return fields;
    // Left untouched when the file has no tag. readWithTagLib starts with 0, so a missing tag also
    // fails its check for version 4.
    if (majorVersion)
        *majorVersion = int(tag->header()->majorVersion());
    for (TagLib::ID3v2::Frame *frame : tag->frameList()) {
        const std::string id(frame->frameID().data(), frame->frameID().size());
        // The order of the casts matters: a user text frame is also a TextIdentificationFrame in
        // TagLib. Tested after the plain text case, all TXXX frames would land under the one key
        // "TXXX" with their descriptions among the values.
        if (auto *user = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame *>(frame)) {
            const TagLib::StringList values = user->fieldList(); // the description first
            for (unsigned i = 1; i < values.size(); ++i)
                fields["TXXX:" + text(user->description())].push_back(text(values[i]));
        } else if (auto *ufid = dynamic_cast<TagLib::ID3v2::UniqueFileIdentifierFrame *>(frame)) {
            // The identifier is raw bytes, not a TagLib string, so it is copied with its length
            // and goes through no text conversion.
            const TagLib::ByteVector identifier = ufid->identifier();
            fields["UFID:" + text(ufid->owner())].push_back(std::string(identifier.data(), identifier.size()));
        } else if (auto *comment = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(frame)) {
            // An empty description leaves two colons side by side: "COMM:" + "" + ":" + "eng"
            // gives "COMM::eng", the key that kId3Keys holds for the program's comment.
            const TagLib::ByteVector language = comment->language();
            fields["COMM:" + text(comment->description()) + ":" + std::string(language.data(), language.size())]
                .push_back(text(comment->text()));
        } else if (auto *textFrame = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(frame)) {
            for (const TagLib::String &value : textFrame->fieldList())
                fields[id].push_back(text(value));
            // The values are already stored at this point, so these frames still take part in the
            // comparison of fields; only the check of their encoding is skipped.
            if (id == "TSSE" || id == "TLEN")
                continue; // the encoder's own frames, left as it wrote them
            EXPECT_EQ(textFrame->textEncoding(), TagLib::String::UTF8) << id;
        } else {
            // Frames of other kinds are kept too, in TagLib's text form, so an unexpected frame
            // shows as an extra key and the comparison fails.
            fields[id].push_back(text(frame->toString()));
        }
    }
    return fields;
}

// Null is allowed and means no fields: a FLAC file need not have a Vorbis comment.
Fields vorbisFields(const TagLib::Ogg::XiphComment *comment)
{
    Fields fields;
    if (!comment)
        return fields;
    // TagLib gathers fields of the same name in one list. Pushing each value by itself keeps a
    // field written twice visible as two texts.
    for (const auto &[key, values] : comment->fieldListMap())
        for (const TagLib::String &value : values)
            fields[text(key)].push_back(text(value));
    return fields;
}

Fields readWithTagLib(const FormatCase &format, const std::string &path)
{
    switch (format.format) {
    case AudioFormat::mp3: {
        int major = 0;
        Fields fields = id3v2WithTagLib(path, &major);
        EXPECT_EQ(major, 4);
        return fields;
    }
    case AudioFormat::flac: {
        TagLib::FLAC::File file(path.c_str(), false);
        EXPECT_TRUE(file.isValid());
        // These two hold for each FLAC file read through this function, not just for the test that
        // plants ID3 tags: after a write, a FLAC file must carry its tags in the Vorbis comment
        // alone.
        EXPECT_FALSE(file.hasID3v1Tag());
        EXPECT_FALSE(file.hasID3v2Tag());
        return vorbisFields(file.xiphComment());
    }
    case AudioFormat::oggVorbis: {
        TagLib::Ogg::Vorbis::File file(path.c_str(), false);
        EXPECT_TRUE(file.isValid());
        return vorbisFields(file.tag());
    }
    case AudioFormat::opus: {
        TagLib::Ogg::Opus::File file(path.c_str(), false);
        EXPECT_TRUE(file.isValid());
        return vorbisFields(file.tag());
    }
    }
    return {};
}

// The keys this program writes, per kind of tag.
const char *const kId3Keys[] = {"TIT2",
                                "TPE1",
                                "TALB",
                                "TPE2",
                                "TDRC",
                                "TCON",
                                "TRCK",
                                "TPOS",
                                "COMM::eng",
                                "TXXX:MusicBrainz Album Id",
                                "TXXX:MusicBrainz Artist Id",
                                "TXXX:MusicBrainz Album Artist Id",
                                "TXXX:MusicBrainz Release Group Id",
                                "TXXX:MusicBrainz Release Track Id",
                                "TXXX:MusicBrainz Disc Id",
                                "TXXX:MusicBrainz Album Release Country",
                                "TXXX:MusicBrainz Album Status",
                                "TXXX:MusicBrainz Album Type",
                                "UFID:http://musicbrainz.org",
                                "TSRC"};
// Runs parallel to the values that expectedFields lists, as kId3Keys does, so an entry can only be
// added or moved in both places at once. This list is two longer because a number and its total
// are separate fields here: the comment is at index 10, against index 8 in kId3Keys.
const char *const kVorbisKeys[] = {"TITLE",
                                   "ARTIST",
                                   "ALBUM",
                                   "ALBUMARTIST",
                                   "DATE",
                                   "GENRE",
                                   "TRACKNUMBER",
                                   "TRACKTOTAL",
                                   "DISCNUMBER",
                                   "DISCTOTAL",
                                   "COMMENT",
                                   "MUSICBRAINZ_ALBUMID",
                                   "MUSICBRAINZ_ARTISTID",
                                   "MUSICBRAINZ_ALBUMARTISTID",
                                   "MUSICBRAINZ_RELEASEGROUPID",
                                   "MUSICBRAINZ_RELEASETRACKID",
                                   "MUSICBRAINZ_DISCID",
                                   "RELEASECOUNTRY",
                                   "RELEASESTATUS",
                                   "RELEASETYPE",
                                   "MUSICBRAINZ_TRACKID",
                                   "ISRC"};

// The text of TRCK and TPOS: 3 of 12 gives "3/12", 5 without a total gives "5", and number 0 gives
// nothing, whatever the total is.
std::string numberText(std::uint32_t number, std::uint32_t total)
{
    if (number == 0)
        return {};
    return total == 0 ? std::to_string(number) : std::to_string(number) + "/" + std::to_string(total);
}

// What a reader must find after the tags were written: each given value in
// its one frame or field, nothing for an empty one. genre and date are the
// texts the tag must show.
Fields expectedFields(AudioFormat format, const TrackTags &t, const std::string &genre, const std::string &date)
{
    // In the order of the keys that follow the comment in both key lists. The recording id comes
    // last because its keys do: the UFID frame in ID3v2 and MUSICBRAINZ_TRACKID in a Vorbis
    // comment.
    const std::string mbIds[] = {t.musicBrainzReleaseId,      t.musicBrainzArtistId,       t.musicBrainzAlbumArtistId,
                                 t.musicBrainzReleaseGroupId, t.musicBrainzReleaseTrackId, t.musicBrainzDiscId,
                                 t.releaseCountry,            t.releaseStatus,             t.releaseType,
                                 t.musicBrainzRecordingId};
    std::vector<std::string> values;
    if (format == AudioFormat::mp3) {
        values = {t.title,
                  t.artist,
                  t.album,
                  t.albumArtist,
                  date,
                  genre,
                  numberText(t.trackNumber, t.trackTotal),
                  numberText(t.discNumber, t.discTotal),
                  t.comment};
    } else {
        auto plain = [](std::uint32_t n) { return n == 0 ? std::string() : std::to_string(n); };
        // A total counts only beside its number: with trackNumber 0 and trackTotal 12 neither
        // field is expected, just as numberText gives nothing for the pair.
        values = {t.title,
                  t.artist,
                  t.album,
                  t.albumArtist,
                  date,
                  genre,
                  plain(t.trackNumber),
                  t.trackNumber ? plain(t.trackTotal) : std::string(),
                  plain(t.discNumber),
                  t.discNumber ? plain(t.discTotal) : std::string(),
                  t.comment};
    }
    values.insert(values.end(), std::begin(mbIds), std::end(mbIds));
    values.push_back(t.isrc);
    Fields fields;
    std::size_t i = 0;
    for (const std::string &value : values) {
        // The index moves on for empty values as well. If it advanced only for the stored ones,
        // each value after a gap would be looked up under its neighbour's key.
        const char *key = format == AudioFormat::mp3 ? kId3Keys[i] : kVorbisKeys[i];
        ++i;
        if (!value.empty())
            fields[key] = {value};
    }
    return fields;
}

// What the tag held that this program does not write (an encoder's own
// fields), which must come through unchanged.
Fields othersOf(AudioFormat format, Fields fields)
{
    if (format == AudioFormat::mp3)
        for (const char *key : kId3Keys)
            fields.erase(key);
    else
        for (const char *key : kVorbisKeys)
            fields.erase(key);
    // The program writes neither of these names, but they are other spellings of the totals.
    // Taking them out of what must survive means a file that still has one after the write fails:
    // flac's own TOTALTRACKS=9 in encodersOwnTag has to go.
    fields.erase("TOTALTRACKS");
    fields.erase("TOTALDISCS");
    return fields;
}

// Where both maps have a key, the entry of a stays, since insert does not overwrite. Callers pass
// the expected fields first, so these win over what the encoder had written.
Fields merged(Fields a, const Fields &b)
{
    a.insert(b.begin(), b.end());
    return a;
}

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The genre and date are given apart from the tags because the text shown may come from another
// member: the genre from id3Genre, the date from year or date.
struct TagCase {
    const char *name;
    TrackTags tags;
    const char *genre; // the genre text the tag shows
    const char *date;  // the date text the tag shows
};

// Fills every member that expectedFields looks at except a genre number, with a different text for
// each id, so a value written under a neighbour's key shows as a mismatch.
TrackTags fullTags()
{
    TrackTags t;
    // The texts are spelled as UTF-8 bytes. A hex escape runs on over any hex digit after it, so
    // the character following one must not be 0-9 or a-f, or the literal has to be split there.
    t.title = "\xE5\xA4\x9C\xE6\x98\x8E\xE3\x81\x91\xE3\x81\xAE\xE6\xAD\x8C"; // 夜明けの歌
    t.artist = "Bj\xC3\xB6rk & \xE5\xB1\xB1\xE7\x94\xB0";                     // Björk & 山田
    // The slash must come through as part of one text. Only in the artist ids does a slash divide
    // values, as SeveralArtistIdsAreSeveralValues shows.
    t.album = "A\xC3\xA7\xC3\xA3o / Album";
    t.albumArtist = "Various Artists";
    t.year = "1995";
    t.genre = "J-Pop";
    t.trackNumber = 3;
    t.trackTotal = 12;
    t.discNumber = 1;
    t.discTotal = 2;
    t.comment = "caf\xC3\xA9 comment";
    t.musicBrainzReleaseId = "0a1b2c3d-0000-4000-8000-000000000001";
    t.musicBrainzRecordingId = "0a1b2c3d-0000-4000-8000-000000000002";
    t.musicBrainzArtistId = "0a1b2c3d-0000-4000-8000-000000000003";
    t.musicBrainzAlbumArtistId = "89ad4ac3-39f7-470e-963a-56509c546377";
    t.musicBrainzReleaseGroupId = "0a1b2c3d-0000-4000-8000-000000000005";
    t.musicBrainzReleaseTrackId = "0a1b2c3d-0000-4000-8000-000000000006";
    t.musicBrainzDiscId = "JRhWYyVaw1IBLM5dyUDJD.sRgAA-";
    t.releaseCountry = "JP";
    t.releaseStatus = "official";
    t.releaseType = "album";
    t.date = "1995-07-07";
    t.isrc = "JPK639500203";
    return t;
}

TrackTags editedYear()
{
    // The year typed over the release's: the whole date no longer holds.
    TrackTags t = fullTags();
    // The date member still says 1995-07-07, yet kTagCases expects "1996" in the tag: a year that
    // disagrees with the date wins over it.
    t.year = "1996";
    return t;
}

TrackTags longTitleTags()
{
    TrackTags t;
    // 200 characters, 50 of them of three bytes: far past ID3v1's 30.
    t.title = repeated("ab\xE3\x81\x82z", 50);
    // Also over 30 characters, and with the title it makes a tag larger than 400 bytes. Total and
    // number are both 1, so "1/1" is expected and not a bare "1".
    t.artist = repeated("x", 150);
    t.trackNumber = 1;
    t.trackTotal = 1;
    return t;
}

TrackTags sparseTags()
{
    // Empty texts and no totals: none of them may leave a frame behind.
    TrackTags t;
    t.title = "Only a title";
    // With no total the ID3v2 text must be "5", not "5/0", and a Vorbis comment must have no
    // TRACKTOTAL.
    t.trackNumber = 5;
    return t;
}

TrackTags genreByNumber()
{
    TrackTags t;
    t.title = "Genre from the number";
    // The genre text stays empty, so the tag has to show the name of this number, "Rock". The disc
    // number below comes without a total while the track has one, so the two pairs are told apart.
    t.id3Genre = 17;
    t.trackNumber = 2;
    t.trackTotal = 9;
    t.discNumber = 2;
    return t;
}

const TagCase kTagCases[] = {
    {"Full", fullTags(), "J-Pop", "1995-07-07"},
    {"EditedYear", editedYear(), "J-Pop", "1996"},
    {"LongTitle", longTitleTags(), "", ""},
    {"EmptyFields", sparseTags(), "", ""},
    {"GenreByNumber", genreByNumber(), "Rock", ""},
};

// Covers both ways the tools are named here: a full path such as kPython is found by the first
// test, a bare name such as "lame" by the search through PATH.
bool installed(const char *program)
{
    return QFileInfo(QString::fromUtf8(program)).isExecutable() ||
           !QStandardPaths::findExecutable(QString::fromUtf8(program)).isEmpty();
}

// Gives each test its own directory and source WAV, so files of one test cannot be met by another.
// A fatal failure in SetUp keeps the test's body from running.
class TagFiles : public ::testing::Test {
protected:
    ShortTempDir dir;
    std::string wav;

    void SetUp() override
    {
        ASSERT_TRUE(dir.valid());
        // A missing tool is a failure and not a skip, so a machine without the encoders cannot
        // report these tests as passed.
        for (const char *program : {"lame", "flac", "oggenc", "opusenc", kPython})
            ASSERT_TRUE(installed(program)) << program << " is missing (scripts/setup installs it)";
        // The space in the name is harmless to the encoders because QProcess passes arguments as a
        // list and no shell splits them.
        wav = dir.file("one second.wav");
        ASSERT_TRUE(writeWav(wav, 2, 44100));
    }

    // Checks the file's tags with both readers against what was written,
    // beside what others had put there.
    void expectTags(const FormatCase &format, const std::string &path, const Fields &expected)
    {
        // Whole maps are compared, so a leftover field or one written twice fails just as a
        // missing one does. Fields that were in the file before therefore have to be merged into
        // expected by the caller.
        EXPECT_EQ(readWithTagLib(format, path), expected) << "TagLib, " << format.name;
        const MutagenTags read = readWithMutagen(format, path);
        EXPECT_EQ(read.fields, expected) << "mutagen, " << format.name;
        if (format.format == AudioFormat::mp3) {
            EXPECT_EQ(read.version, (std::vector<int>{2, 4, 0}));
            // Only frames the program wrote are held to UTF-8; an encoder's own frames may use any
            // encoding they like.
            for (const auto &[key, encoding] : read.encodings)
                if (expected.count(key) && !othersKey(key)) {
                    EXPECT_EQ(encoding, 3) << key << " is not UTF-8";
                }
        }
    }

    static bool othersKey(const std::string &key) { return key == "TSSE" || key == "TLEN"; }
};

// Combine pairs each format with each tag case: 4 formats and 5 cases make 20 tests.
class WrittenTags : public TagFiles, public ::testing::WithParamInterface<std::tuple<FormatCase, TagCase>> {};

TEST_P(WrittenTags, ReadBackAsWritten)
{
    const auto &[format, tagCase] = GetParam();
    const std::string path = dir.file(std::string("track.") + format.extension);
    ASSERT_TRUE(encodeFile(format, wav, path));
    // Has to be read before writeTags runs. Taken afterwards, a field of the encoder that the
    // write lost would be missing on both sides of the comparison and go unnoticed.
    const Fields others = othersOf(format.format, readWithMutagen(format, path).fields);

    const TagWriteResult result = writeTags(path, format.format, tagCase.tags);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.error.empty());
    expectTags(format, path, merged(expectedFields(format.format, tagCase.tags, tagCase.genre, tagCase.date), others));
}

INSTANTIATE_TEST_SUITE_P(AllFormats, WrittenTags,
                         ::testing::Combine(::testing::ValuesIn(kFormats), ::testing::ValuesIn(kTagCases)),
                         [](const auto &row) {
                             // Joins the two names, as in "Mp3Full". The result must be unique
                             // within the suite, so no two rows of a table may share a name.
                             return std::string(std::get<0>(row.param).name) + std::get<1>(row.param).name;
                         });

// The options that make each encoder tag its file itself.
QStringList encodersOwnTag(AudioFormat format)
{
    // Each set holds fields that sparseTags leaves empty, such as the album, so the test can see
    // that these are removed and not only overwritten. The totals come in both spellings:
    // TOTALTRACKS from flac, TRACKTOTAL from oggenc.
    switch (format) {
    case AudioFormat::mp3:
        return {"--add-id3v2", "--tt", "Old title",   "--ta", "Old artist", "--tl", "Old album", "--ty",
                "1990",        "--tc", "old comment", "--tn", "1/9",        "--tg", "Rock"};
    case AudioFormat::flac:
        return {"-T", "TITLE=Old title", "-T", "ALBUM=Old album", "-T", "TRACKNUMBER=1", "-T", "TOTALTRACKS=9"};
    case AudioFormat::oggVorbis:
        return {"-t", "Old title", "-l", "Old album", "-N", "1", "-c", "TRACKTOTAL=9"};
    case AudioFormat::opus:
        return {"--title", "Old title", "--album", "Old album", "--comment", "TRACKNUMBER=1"};
    }
    return {};
}

class RewrittenTags : public TagFiles, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RewrittenTags, ReplaceTheTagAFileAlreadyHas)
{
    const FormatCase &format = GetParam();
    const std::string path = dir.file(std::string("tagged.") + format.extension);
    ASSERT_TRUE(encodeFile(format, wav, path, encodersOwnTag(format.format)));
    const MutagenTags before = readWithMutagen(format, path);
    // Without a tag from the encoder there would be nothing to replace, and the test would pass
    // without showing anything.
    ASSERT_TRUE(before.fields.count(format.format == AudioFormat::mp3 ? "TIT2" : "TITLE"))
        << "the encoder wrote no tag of its own";
    const Fields others = othersOf(format.format, before.fields);
    // Must be taken before the first write. It is read for each format but compared only for MP3,
    // where these bytes are the ID3v1 tag.
    const std::string lastBytes = readBytes(path).substr(readBytes(path).size() - kId3TagSize);

    // Twice: the second tag replaces the first and the encoder's, field by
    // field; what the second leaves empty is gone.
    ASSERT_TRUE(writeTags(path, format.format, fullTags()).ok);
    const TagWriteResult result = writeTags(path, format.format, sparseTags());
    ASSERT_TRUE(result.ok) << result.error;
    // The encoder's total must not survive beside the new number: lame's "1/9" becomes "5", not
    // "5/9".
    expectTags(format, path, merged(expectedFields(format.format, sparseTags(), "", ""), others));

    if (format.format == AudioFormat::mp3) {
        // lame's own ID3v1 tag is still the file's last 128 bytes.
        ASSERT_EQ(lastBytes.substr(0, 3), "TAG");
        const std::string after = readBytes(path);
        EXPECT_EQ(after.substr(after.size() - kId3TagSize), lastBytes);
        // Looks one tag length further back, where a second ID3v1 tag would start if the write had
        // added one: in a file of 10000 bytes at 10000 - 256 = 9744.
        EXPECT_NE(after.substr(after.size() - 2 * kId3TagSize, 3), "TAG");
    }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, RewrittenTags, ::testing::ValuesIn(kFormats),
                         [](const auto &row) { return std::string(row.param.name); });

// Track 7 as read from a disc, with no names from a source. The title is too long for an ID3v1
// field, and the genre is in lower case, so finding its number depends on a comparison that
// ignores case.
TrackRecord cdTrack()
{
    TrackRecord record = makeAudioTrackRecord(7, 0, 1, 176400, 2);
    record.tag.title = "\xE5\xA4\x9C\xE6\x98\x8E\xE3\x81\x91 with a title longer than thirty bytes";
    record.tag.artist = "The Testers";
    record.tag.album = "Caf\xC3\xA9";
    record.tag.year = "2026";
    record.tag.genre = "rock";
    record.tag.comment = "from the disc";
    return record;
}

// The expected tag comes from the program's own builder. Comparisons with it show that the tag
// reached the file unchanged, not that its layout is right; the date test checks single bytes for
// that.
std::string id3v1Bytes(const TrackRecord &record)
{
    const auto bytes = buildId3Tag(record.tag);
    return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

// The ID3v1 tag ends the file whole, whether the ID3v2 tag is
// written before it is appended or after, and there is only one.
TEST_F(TagFiles, Mp3EndsWithTheId3v1TagInEitherOrder)
{
    const TrackRecord record = cdTrack();
    const TrackTags tags = trackTagsOf(record, 12);
    const FormatCase &mp3 = kFormats[0];
    for (const bool id3v2First : {true, false}) {
        const std::string path = dir.file(id3v2First ? "first.mp3" : "last.mp3");
        ASSERT_TRUE(encodeFile(mp3, wav, path));
        if (id3v2First) {
            ASSERT_TRUE(writeTags(path, AudioFormat::mp3, tags).ok);
            ASSERT_EQ(writeId3Tag(path, record), 1);
        } else {
            ASSERT_EQ(writeId3Tag(path, record), 1);
            ASSERT_TRUE(writeTags(path, AudioFormat::mp3, tags).ok);
            ASSERT_TRUE(writeTags(path, AudioFormat::mp3, tags).ok); // and once more
        }
        const std::string bytes = readBytes(path);
        // Guards the offsets below: they are unsigned, and in a file shorter than two tags the
        // subtraction would wrap around and substr would throw.
        ASSERT_GT(bytes.size(), 2 * kId3TagSize);
        EXPECT_EQ(bytes.substr(0, 4), std::string("ID3\x04", 4)) << path;
        EXPECT_EQ(bytes.substr(bytes.size() - kId3TagSize), id3v1Bytes(record)) << path;
        EXPECT_NE(bytes.substr(bytes.size() - 2 * kId3TagSize, 3), "TAG") << path;
        // No fields of the encoder are merged in: lame was given no tag options, so the file must
        // hold exactly these. The record has just a year, so the date shown is "2026".
        expectTags(mp3, path, expectedFields(AudioFormat::mp3, tags, "rock", "2026"));
        EXPECT_EQ(readWithTagLib(mp3, path).at("TRCK"), std::vector<std::string>{"7/12"});
        // Decoding the file shows that the MPEG frames are still found between the two tags.
        EXPECT_TRUE(runProgram(QStringLiteral("lame"),
                               {QStringLiteral("--quiet"), QStringLiteral("--decode"), QString::fromStdString(path),
                                QString::fromStdString(dir.file("decoded.wav"))}))
            << "the tagged file no longer decodes";
    }
}

// A MusicBrainz track: the whole release date and the release's genre in the
// ID3v2 tag, the year and the genre's number in the ID3v1 tag (a genre of
// that list, in other case); a genre the list lacks has no number.
TEST_F(TagFiles, Mp3TakesTheWholeDateAndTheId3v1TheYear)
{
    const FormatCase &mp3 = kFormats[0];
    // The text goes into the ID3v2 tag as it stands in both rows; the number is what the ID3v1 tag
    // must end with, 255 where the list has no such name.
    const struct {
        const char *genre;
        std::uint8_t id3Genre; // ID3v1's genre list: 52 Electronic, 255 none
    } cases[] = {{"electronic", 52}, {"shoegaze", 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.genre);
        TrackRecord record = cdTrack();
        record.tag.genre = c.genre;
        // The year from cdTrack, "2026", agrees with this date, so the whole date is expected in
        // TDRC while the ID3v1 tag gets the four digits.
        record.names.date = "2026-05-01";
        record.names.releaseTrackId = "release-track-7";
        // Both rows use the same file. The encoder writes it anew each time, so nothing of the
        // first row's tags remains for the second.
        const std::string path = dir.file("dated.mp3");
        ASSERT_TRUE(encodeFile(mp3, wav, path));
        ASSERT_TRUE(writeTags(path, AudioFormat::mp3, trackTagsOf(record, 12)).ok);
        ASSERT_EQ(writeId3Tag(path, record), 1);
        const Fields fields = readWithMutagen(mp3, path).fields;
        EXPECT_EQ(fields.at("TDRC"), std::vector<std::string>{"2026-05-01"});
        EXPECT_EQ(fields.at("TCON"), std::vector<std::string>{c.genre});
        EXPECT_EQ(fields.at("TXXX:MusicBrainz Release Track Id"), std::vector<std::string>{"release-track-7"});
        const std::string bytes = readBytes(path);
        const std::string id3v1 = bytes.substr(bytes.size() - kId3TagSize);
        ASSERT_EQ(id3v1.substr(0, 3), "TAG");
        EXPECT_EQ(id3v1.substr(93, 4), "2026"); // TAG, title, artist, album (3 + 3 * 30): the year
        // The genre is the last byte of the 128: 3 + 3 * 30 + 4 for the year + 30 for the comment
        // = 127. The cast avoids a negative value, since char may be signed and 255 would read as
        // -1.
        EXPECT_EQ(std::uint8_t(id3v1[127]), c.id3Genre);
    }
}

// ID3 tags a tagger once put into a FLAC file go; the Vorbis comment holds
// the tags.
TEST_F(TagFiles, FlacFileLosesItsId3Tags)
{
    const FormatCase &flac = kFormats[1];
    const std::string plain = dir.file("plain.flac");
    ASSERT_TRUE(encodeFile(flac, wav, plain));
    // An ID3v2.4 tag with one TIT2 frame before the FLAC stream, an ID3v1 tag after it.
    const std::string frame = std::string("TIT2\0\0\0\x04\0\0\x03", 11) + "Old";
    // The explicit lengths keep the zero bytes, at which a plain literal would end. The frame is a
    // header of 10 bytes, an encoding byte and "Old", 14 in all; its own size field says 4, the
    // part after the header. The tag's size is stored in 7-bit bytes, so one byte is enough while
    // the frame stays below 128.
    const std::string id3v2 = std::string("ID3\x04\0\0\0\0\0", 9) + char(frame.size()) + frame;
    const std::string id3v1 = id3v1Bytes(cdTrack());
    const std::string path = dir.file("id3.flac");
    ASSERT_TRUE(writeBytes(path, id3v2 + readBytes(plain) + id3v1));
    {
        // Shows that TagLib sees both planted tags, so their absence later is the work of
        // writeTags. The scope closes the file before it is written to.
        TagLib::FLAC::File before(path.c_str(), false);
        ASSERT_TRUE(before.isValid());
        ASSERT_TRUE(before.hasID3v2Tag());
        ASSERT_TRUE(before.hasID3v1Tag());
    }

    ASSERT_TRUE(writeTags(path, AudioFormat::flac, fullTags()).ok);
    const std::string bytes = readBytes(path);
    // The stream marker is back at the very start, so the ID3v2 tag was cut out and not just
    // emptied.
    EXPECT_EQ(bytes.substr(0, 4), "fLaC");
    EXPECT_NE(bytes.substr(bytes.size() - kId3TagSize, 3), "TAG");
    expectTags(flac, path, expectedFields(AudioFormat::flac, fullTags(), "J-Pop", "1995-07-07"));
}

TEST_F(TagFiles, FilesThatCannotTakeTheTagSayWhy)
{
    const std::string text = dir.file("notes.txt");
    ASSERT_TRUE(writeBytes(text, "not audio at all\n"));
    for (const FormatCase &format : kFormats) {
        // Two ways to fail: a file that is not there and one that holds no audio. Both must name
        // the path in the message; the reason after the colon is left open here.
        for (const std::string &path : {dir.file("missing.file"), text}) {
            const TagWriteResult result = writeTags(path, format.format, fullTags());
            EXPECT_FALSE(result.ok) << format.name << " " << path;
            EXPECT_NE(result.error.find("Could not write the tags to " + path + ": "), std::string::npos)
                << result.error;
        }
    }
    const std::string missing = dir.file("missing.file");
    EXPECT_FALSE(exists(missing)) << "a failed write made a file";
}

// The extension is expected without its dot and in any case. It has to match whole: ".mp3", "mp"
// and "mp3 " give no format.
TEST(TagWriter, FormatsByExtension)
{
    const std::pair<const char *, std::optional<AudioFormat>> cases[] = {
        {"mp3", AudioFormat::mp3},
        {"MP3", AudioFormat::mp3},
        {"flac", AudioFormat::flac},
        {"Flac", AudioFormat::flac},
        {"ogg", AudioFormat::oggVorbis},
        {"oga", AudioFormat::oggVorbis},
        {"opus", AudioFormat::opus},
        {"wav", std::nullopt},
        {"", std::nullopt},
        {".mp3", std::nullopt},
        {"mp", std::nullopt},
        {"mp3 ", std::nullopt},
    };
    for (const auto &[extension, format] : cases)
        EXPECT_EQ(audioFormatForExtension(extension), format) << '"' << extension << '"';
}

// Samples both edges of the named range: 126 still has a name, 127 and above have none, and 84 is
// a gap inside it. The spellings are those of the program's table, such as "Bebob", and must not
// be corrected here alone.
TEST(TagWriter, Id3GenreNamesOfNumbers)
{
    const std::pair<int, const char *> cases[] = {
        {0, "Blues"},          {17, "Rock"},        {83, "Swing"},    {84, ""},  {85, "Bebob"}, {91, "Gothic Rock"},
        {92, "Progressive R"}, {125, "Dance Hall"}, {126, "Unknown"}, {127, ""}, {254, ""},     {255, ""},
    };
    for (const auto &[number, name] : cases)
        EXPECT_EQ(id3GenreName(std::uint8_t(number)), std::string_view(name)) << number;
    // Every name gives its number back, so a tag read and written again keeps it.
    for (int number = 0; number < 255; ++number) {
        // This also requires the names to be unique: if two numbers shared one, the later would
        // come back as the other and fail.
        const std::string_view name = id3GenreName(std::uint8_t(number));
        if (!name.empty()) {
            EXPECT_EQ(id3GenreNumber(name), number) << name;
        }
    }
}

TEST(TagWriter, TagsOfACdTrack)
{
    const TrackRecord record = cdTrack();
    const TrackTags tags = trackTagsOf(record, 12);
    EXPECT_EQ(tags.title, record.tag.title);
    EXPECT_EQ(tags.artist, "The Testers");
    EXPECT_EQ(tags.album, "Caf\xC3\xA9");
    EXPECT_EQ(tags.year, "2026");
    EXPECT_EQ(tags.genre, "rock");
    // "rock" in the record finds "Rock", number 17, so the case of the letters does not matter,
    // while the text itself keeps its case.
    EXPECT_EQ(tags.id3Genre, 17);
    EXPECT_EQ(tags.comment, "from the disc");
    EXPECT_EQ(tags.trackNumber, 7u);
    EXPECT_EQ(tags.trackTotal, 12u);
    // 0 stands for no number, so no disc field is written for such a track.
    EXPECT_EQ(tags.discNumber, 0u);
    EXPECT_TRUE(tags.albumArtist.empty());
    EXPECT_TRUE(tags.musicBrainzReleaseId.empty());
    EXPECT_TRUE(tags.isrc.empty());
    TrackRecord coded = record;
    coded.isrc = "GBAYE6800011";
    coded.catalogue = "0724349691126";
    EXPECT_EQ(trackTagsOf(coded, 12).isrc, "GBAYE6800011") << "the disc's ISRC goes into the tags";

    // The genre shown: the text, else the ID3v1 number's name, else none.
    TrackTags genre;
    // Fresh tags must show no genre. If id3Genre started at 0, this would give "Blues".
    EXPECT_EQ(genreTextOf(genre), "");
    genre.id3Genre = 85;
    EXPECT_EQ(genreTextOf(genre), "Bebob");
    // The number is still 85 here, so this shows that the text goes before the number and does not
    // merely fill in for it.
    genre.genre = "Shoegaze";
    EXPECT_EQ(genreTextOf(genre), "Shoegaze");
}

// The names a source gave the track go into its record whole (applyTrackTags)
// and come back out of it the same (trackTagsOf); the user's edits in the
// list are what is written.
TEST(TagWriter, TagsOfACdTrackMadeFromTheDiscsNames)
{
    TrackTags whole = fullTags();
    whole.title = longTitleTags().title; // 200 characters, 300 bytes
    // Number and total are set to what trackTagsOf will return, 7 from the record and 9 from its
    // argument. Otherwise the comparison of the whole tags below could not hold.
    whole.trackNumber = 7;
    whole.trackTotal = 9;
    // The number is derived from the genre text because trackTagsOf returns one as well, and the
    // two tags are compared member by member.
    whole.id3Genre = id3GenreNumber(whole.genre);
    TrackRecord record = cdTrack();
    applyTrackTags(record, whole);
    // The ISRC is the disc's, never the names': the record keeps its own.
    EXPECT_EQ(record.isrc, "");
    // Set by hand, since applyTrackTags leaves it alone. The second call, with another ISRC, then
    // shows that a code already in the record is not replaced either.
    record.isrc = whole.isrc;
    TrackTags otherIsrc = whole;
    otherIsrc.isrc = "GBAYE6800011";
    applyTrackTags(record, otherIsrc);
    EXPECT_EQ(record.isrc, whole.isrc);
    EXPECT_EQ(record.tag.title, whole.title) << "the record holds the title whole";
    // 50 pieces of 6 bytes: "ab" is 2, the Japanese character 3 and "z" 1. Neither ID3v1's 30
    // bytes nor any other limit may cut the title in the record.
    EXPECT_EQ(record.tag.title.size(), 300u);

    TrackTags tags = trackTagsOf(record, 9);
    EXPECT_EQ(tags, whole);
    EXPECT_EQ(tags.albumArtist, "Various Artists");
    EXPECT_EQ(tags.trackNumber, 7u) << "the record's number";
    EXPECT_EQ(tags.discNumber, 1u);
    EXPECT_EQ(tags.discTotal, 2u);

    // A new artist is no longer the artist the names' id is of.
    record.tag.title = "Edited";
    record.tag.artist = "Someone Else";
    record.tag.comment = "";
    tags = trackTagsOf(record, 9);
    EXPECT_EQ(tags.title, "Edited");
    EXPECT_EQ(tags.artist, "Someone Else");
    // An emptied comment stays empty: the one that came with the names must not be put back.
    EXPECT_EQ(tags.comment, "");
    EXPECT_EQ(tags.musicBrainzArtistId, "");
    EXPECT_EQ(tags.album, whole.album);
    // The artist edit takes away only the artist's id. The album artist was not touched, so its id
    // still holds.
    EXPECT_EQ(tags.musicBrainzAlbumArtistId, whole.musicBrainzAlbumArtistId);
    // Typed back, the artist is the names' again, and so is its id.
    record.tag.artist = whole.artist;
    // The id was held back and not deleted: the record still has it, and each call of trackTagsOf
    // decides anew by comparing the artist with the names'.
    EXPECT_EQ(trackTagsOf(record, 9).musicBrainzArtistId, whole.musicBrainzArtistId);
}

// An artist credit of several artists: each id a value of its own, as
// MusicBrainz-aware taggers write them.
TEST_F(TagFiles, SeveralArtistIdsAreSeveralValues)
{
    TrackTags tags = fullTags();
    // TrackTags holds several ids in one string with a slash between them; writeTags has to split
    // it.
    tags.musicBrainzArtistId = "artist-anna/artist-ben";
    for (const FormatCase &format : kFormats) {
        const std::string path = dir.file(std::string("ids.") + format.extension);
        ASSERT_TRUE(encodeFile(format, wav, path)) << format.name;
        ASSERT_TRUE(writeTags(path, format.format, tags).ok) << format.name;
        const Fields read = readWithMutagen(format, path).fields;
        const char *key = format.format == AudioFormat::mp3 ? "TXXX:MusicBrainz Artist Id" : "MUSICBRAINZ_ARTISTID";
        ASSERT_TRUE(read.count(key)) << format.name;
        // The order counts as well: the ids must come in the order of the credit. Left unsplit,
        // the vector would have a single entry, "artist-anna/artist-ben".
        EXPECT_EQ(read.at(key), (std::vector<std::string>{"artist-anna", "artist-ben"})) << format.name;
    }
}

} // namespace
