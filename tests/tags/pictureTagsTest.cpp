// The front cover embedded in files the real encoders made, read back by
// mutagen (tests/support/scripts/readPictures.py): the very bytes given, as
// a front cover, with other pictures, the other tags and the audio kept.

#include "retagFixture.h"

#include "tags/pictureTags.h"

#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

using namespace retagtest;

namespace {

// A picture as the reading script reports it, with the image data already decoded. Type 3 is a
// front cover and type 4 a back cover; a size that is not reported stays 0.
struct Picture {
    int type = 0;
    std::string mime;
    QByteArray data;
    int width = 0;
    int height = 0;
};

// Reads the pictures with a second library, so that the writer is not checked by its own reading
// code. A failed script or output that is not a JSON array gives an empty list, which the caller
// notices as a front cover count of 0.
std::vector<Picture> mutagenPictures(const Format &format, const QString &path)
{
    QByteArray output;
    std::vector<Picture> pictures;
    if (!run(QString::fromLatin1(kPython),
             {QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/scripts/readPictures.py"),
              QLatin1String(format.extension), path},
             &output))
        return pictures;
    for (const QJsonValue &value : QJsonDocument::fromJson(output).array()) {
        const QJsonObject object = value.toObject();
        // The image travels as base64 because JSON text cannot carry raw bytes.
        pictures.push_back({object.value(QStringLiteral("type")).toInt(),
                            object.value(QStringLiteral("mime")).toString().toStdString(),
                            QByteArray::fromBase64(object.value(QStringLiteral("data")).toString().toLatin1()),
                            object.value(QStringLiteral("width")).toInt(),
                            object.value(QStringLiteral("height")).toInt()});
    }
    return pictures;
}

// The size is stated by the caller, not read from the image, so it must match the named data file.
FrontCover coverFrom(const char *name, const char *mime, std::uint32_t width, std::uint32_t height)
{
    const QByteArray bytes = readAll(QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/data/") + QLatin1String(name));
    // Not an ASSERT, which would need a function returning void.
    EXPECT_FALSE(bytes.isEmpty()) << name;
    return {bytes.toStdString(), mime, width, height, 24};
}

// A back cover (type 4) put there by another tagger, through TagLib.
void addBackCover(const Format &format, const QString &path)
{
    const TagLib::ByteVector data("back cover bytes");
    // One maker serves FLAC, Vorbis and Opus, which all take a FLAC picture. The file or tag it is
    // added to takes ownership, so nothing is deleted here and each call must make a new one.
    auto flacPicture = [&] {
        auto *picture = new TagLib::FLAC::Picture;
        picture->setType(TagLib::FLAC::Picture::BackCover);
        picture->setMimeType("image/png");
        picture->setData(data);
        return picture;
    };
    const std::string name = path.toStdString();
    switch (format.format) {
    case AudioFormat::mp3: {
        TagLib::MPEG::File file(name.c_str(), false);
        auto *frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setType(TagLib::ID3v2::AttachedPictureFrame::BackCover);
        frame->setMimeType("image/png");
        frame->setPicture(data);
        // The argument true creates the ID3v2 tag when the file has none; the tag then owns the
        // frame.
        file.ID3v2Tag(true)->addFrame(frame);
        // StripNone leaves an ID3v1 tag at the end of the file alone, which the test later
        // compares byte by byte. A failed ASSERT leaves just this helper; the test goes on and
        // then misses its back cover.
        ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone));
        break;
    }
    case AudioFormat::flac: {
        TagLib::FLAC::File file(name.c_str(), false);
        file.addPicture(flacPicture());
        ASSERT_TRUE(file.save());
        break;
    }
    case AudioFormat::oggVorbis: {
        TagLib::Ogg::Vorbis::File file(name.c_str(), false);
        file.tag()->addPicture(flacPicture());
        ASSERT_TRUE(file.save());
        break;
    }
    case AudioFormat::opus: {
        TagLib::Ogg::Opus::File file(name.c_str(), false);
        file.tag()->addPicture(flacPicture());
        ASSERT_TRUE(file.save());
        break;
    }
    }
}

class PictureTagsTest : public ::testing::TestWithParam<Format> {};

TEST_P(PictureTagsTest, EmbedsTheFrontCover)
{
    const Format &format = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = makeFile(dir, format);
    ASSERT_FALSE(path.isEmpty());
    // The back cover goes in before the reference values are taken, so they describe the file as
    // writeFrontCover first finds it.
    addBackCover(format, path);
    const QByteArray audio = audioOf(format, path, dir);
    // Only used for MP3, where the last 128 bytes hold the ID3v1 tag.
    const QByteArray id3v1 = readAll(path).right(128);
    const Fields before = mutagenFields(format, path);

    // A JPEG first, then a PNG in its place: one front cover, the last.
    const FrontCover jpeg = coverFrom("cover.jpg", "image/jpeg", 64, 48);
    const FrontCover png = coverFrom("cover.png", "image/png", 40, 30);
    // Both rounds work on the same file. If the PNG were added beside the JPEG instead of
    // replacing it, the second round would count two front covers.
    for (const FrontCover *cover : {&jpeg, &png}) {
        const TagWriteResult result = writeFrontCover(path.toStdString(), format.format, *cover);
        ASSERT_TRUE(result.ok) << result.error;
        const std::vector<Picture> pictures = mutagenPictures(format, path);
        int fronts = 0;
        int backs = 0;
        for (const Picture &picture : pictures) {
            if (picture.type == 4) {
                ++backs;
                EXPECT_EQ(picture.data, QByteArray("back cover bytes"));
                continue;
            }
            // Any type other than 3 or 4 ends the test, so a cover stored under a wrong type is
            // not passed over.
            ASSERT_EQ(picture.type, 3);
            ++fronts;
            EXPECT_EQ(picture.mime, cover->mimeType);
            EXPECT_EQ(picture.data, QByteArray::fromStdString(cover->bytes));
            // The ID3v2 picture frame has no fields for width and height, while the FLAC picture
            // block used by the others does.
            if (format.format != AudioFormat::mp3) {
                EXPECT_EQ(picture.width, int(cover->width));
                EXPECT_EQ(picture.height, int(cover->height));
            }
        }
        EXPECT_EQ(fronts, 1);
        EXPECT_EQ(backs, 1);
    }
    // Every other tag as it was (the pictures' own fields aside).
    Fields after = mutagenFields(format, path);
    Fields without = before;
    // Both copies lose their picture fields, since the new cover changes them by design. The APIC
    // test is by prefix because mutagen appends the picture's description to that key. erase
    // returns the next element, so the loop advances itself.
    for (Fields *fields : {&after, &without})
        for (auto it = fields->begin(); it != fields->end();)
            it = it->first.starts_with("APIC") || it->first == "METADATA_BLOCK_PICTURE" ? fields->erase(it)
                                                                                        : std::next(it);
    EXPECT_EQ(after, without);
    // Two empty maps would be equal as well, for instance when reading the fields failed both
    // times.
    EXPECT_FALSE(after.empty());
    if (format.format == AudioFormat::mp3) {
        EXPECT_TRUE(id3v1.startsWith("TAG"));
        EXPECT_EQ(readAll(path).right(128), id3v1);
    }
    EXPECT_EQ(audioOf(format, path, dir), audio);
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureTagsTest, ::testing::ValuesIn(kFormats),
                         [](const auto &row) { return std::string(row.param.name); });

// One file of 4000 letters is offered as each format in turn. The format comes from the argument,
// so a refusal has to rest on the content, and it must come with an error text.
TEST(PictureTagsErrorTest, FilesThatAreNotOfTheFormat)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("text.flac"));
    ASSERT_TRUE(wavtest::writeText(text, QByteArray(4000, 'x')));
    const FrontCover cover = coverFrom("cover.png", "image/png", 40, 30);
    for (const Format &format : kFormats) {
        const TagWriteResult result = writeFrontCover(text.toStdString(), format.format, cover);
        EXPECT_FALSE(result.ok) << format.name;
        EXPECT_FALSE(result.error.empty());
    }
    // Checked after the last format, so a change made by any of the attempts shows up.
    EXPECT_EQ(readAll(text), QByteArray(4000, 'x'));
}

} // namespace
