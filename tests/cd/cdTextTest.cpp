/*
 * Writes small disc images with a cue sheet into a temporary directory and checks which CD-Text is
 * read back from them. Most tests hand their disc and track texts to cdTextOf, which writes the
 * image and reads it by path; the last one opens the drive itself and reads through the open
 * handle. Texts are compared as UTF-8 bytes, whatever the sheet was written in. A result without a
 * value means there is no CD-Text at all, while an empty string means that one text is absent.
 */
#include "cd/cdText.h"
#include "cd/cdDrive.h"
#include "support/discImage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testimage::CdTextSheet;

class CdTextTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    std::optional<CdText> cdTextOf(const QString &name, const CdTextSheet &sheet,
                                   testimage::SheetCharset charset = testimage::SheetCharset::Latin1)
    {
        const QString cue =
            testimage::writeCueImageWithCdText(QDir(dir_.path()), name, testimage::threeTrackDisc(), sheet, charset);
        // ASSERT cannot be used in a function that returns a value, so a failed write is recorded
        // and the read still runs.
        EXPECT_FALSE(cue.isEmpty());
        return readCdTextOfDrive(cue.toStdString());
    }

    QTemporaryDir dir_;
};

TEST_F(CdTextTest, DiscAndTracks)
{
    // The sheet is ISO-8859-1; what comes out is UTF-8.
    const std::optional<CdText> text =
        cdTextOf(QStringLiteral("full"),
                 {{QStringLiteral("Drei Töne"), QStringLiteral("Anna & Ben")},
                  {{QStringLiteral("Früh"), QStringLiteral("Cleo")}, {QStringLiteral("Mittag"), {}}, {{}, {}}}});
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->title, "Drei T\xC3\xB6ne");
    EXPECT_EQ(text->performer, "Anna & Ben");
    ASSERT_EQ(text->tracks.size(), 3u);
    EXPECT_EQ(text->tracks[0], (CdText::Track{1, "Fr\xC3\xBCh", "Cleo"}));
    EXPECT_EQ(text->tracks[1], (CdText::Track{2, "Mittag", ""}));
    // A track without texts still gets its entry, so index i goes on holding track i + 1.
    EXPECT_EQ(text->tracks[2], (CdText::Track{3, "", ""}));
    // track() takes the track number, counted from 1: 2 finds tracks[1], and 4 on a three-track
    // disc gives null.
    ASSERT_NE(text->track(2), nullptr);
    EXPECT_EQ(text->track(2)->title, "Mittag");
    EXPECT_EQ(text->track(4), nullptr);
}

TEST_F(CdTextTest, AUtf8SheetReadsLikeALatin1One)
{
    // A sheet has no character set field: valid UTF-8 is UTF-8, the rest ISO-8859-1.
    for (const auto charset : {testimage::SheetCharset::Latin1, testimage::SheetCharset::Utf8}) {
        SCOPED_TRACE(int(charset));
        // The charset is part of the name, so each pass has an image of its own in the shared
        // directory.
        const std::optional<CdText> text = cdTextOf(
            QStringLiteral("sheet%1").arg(int(charset)),
            {{QStringLiteral("Süß & ½"), QStringLiteral("Die Ärzte / Extra")}, {{QStringLiteral("Ça ïra"), {}}}},
            charset);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->title, "S\xC3\xBC\xC3\x9F & \xC2\xBD");
        // In the Latin-1 pass "Ä" is the single byte 0xC4 followed by "r", which is not valid
        // UTF-8; the fallback has to turn it into C3 84.
        EXPECT_EQ(text->performer, "Die \xC3\x84rzte / Extra");
        // The literal is split because a hex escape takes in each hex digit that follows: the "a"
        // would otherwise become part of \x87.
        EXPECT_EQ(text->tracks.at(0).title, "\xC3\x87"
                                            "a \xC3\xAFra");
    }
}

TEST_F(CdTextTest, OnlyTrackTitles)
{
    const std::optional<CdText> text =
        cdTextOf(QStringLiteral("tracks"), {{}, {{}, {}, {QStringLiteral("Nacht"), {}}}});
    // One text on one track is enough for a result, even with the disc fields empty.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->title, "");
    EXPECT_EQ(text->tracks.at(2).title, "Nacht");
}

TEST_F(CdTextTest, NoneWithoutCdText)
{
    EXPECT_FALSE(cdTextOf(QStringLiteral("plain"), {}).has_value());

    const QString cue =
        testimage::writeCueImage(QDir(dir_.path()), QStringLiteral("bare"), testimage::threeTrackDisc());
    ASSERT_FALSE(cue.isEmpty());
    EXPECT_FALSE(readCdTextOfDrive(cue.toStdString()).has_value());
}

TEST_F(CdTextTest, NoneWithoutAnOpenDrive)
{
    EXPECT_FALSE(readCdTextOfDrive(dir_.filePath(QStringLiteral("missing.cue")).toStdString()).has_value());
    DiscToc closed;
    EXPECT_FALSE(readCdText(closed).has_value());
}

TEST_F(CdTextTest, ReadFromTheHandleTheTableCameFrom)
{
    const QString cue =
        testimage::writeCueImageWithCdText(QDir(dir_.path()), QStringLiteral("open"), testimage::threeTrackDisc(),
                                           {{QStringLiteral("Album"), QStringLiteral("Band")}, {}});
    ASSERT_FALSE(cue.isEmpty());
    DiscToc toc;
    ASSERT_TRUE(openDrive(toc, cue.toStdString()));
    ASSERT_TRUE(readDiskInfo(toc));
    const std::optional<CdText> text = readCdText(toc);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->title, "Album");
    EXPECT_EQ(text->performer, "Band");
    // The sheet names no tracks here; the three entries follow from the disc.
    EXPECT_EQ(text->tracks.size(), 3u);
    EXPECT_TRUE(closeDrive(toc));
}

} // namespace
