#include "support/discImage.h"

#include "core/cancelToken.h"
#include "core/report.h"
#include "names/discRefresh.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The refresh as a function of its request: the disc image the test writes
// stands in for the drive.
class DiscRefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        disc = testimage::writeCueImage(QDir(dir.path()), QStringLiteral("disc"), testimage::threeTrackDisc());
        ASSERT_FALSE(disc.isEmpty());
        report::attachLines([](const QString &) {}, [this](const QString &text) { errors.append(text); });
    }

    void TearDown() override { report::detachLines(); }

    RefreshResult refresh(const QString &driveText, bool cddb = false)
    {
        RefreshRequest request;
        request.driveText = driveText.toStdString();
        request.useCddb = cddb;
        request.cddb.useMusicBrainz = false; // no server beyond the loopback
        request.texts.artist = "Page Artist";
        int asked = 0;
        RefreshResult result = refreshDisc(request, token, [&asked](const std::vector<CddbMatch> &) {
            ++asked;
            return CddbMatch{};
        });
        EXPECT_EQ(asked, 0);
        // The request comes back with its result.
        EXPECT_EQ(result.request.driveText, request.driveText);
        EXPECT_EQ(result.request.texts.artist, "Page Artist");
        return result;
    }

    QStringList errorTexts() const
    {
        QStringList texts = errors;
        texts.replaceInStrings(QRegularExpression(QStringLiteral("^\\d+\\. ")), QString());
        return texts;
    }

    QTemporaryDir dir;
    QString disc;
    QStringList errors;
    CancelToken token;
};

TEST_F(DiscRefreshTest, GivesTheDiscsTableOfContents)
{
    for (const bool cddb : {false, true}) {
        SCOPED_TRACE(cddb ? "with CDDB" : "without CDDB");
        const RefreshResult result = refresh(QStringLiteral("  %1 ").arg(disc), cddb); // the box text is trimmed
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

        ASSERT_NE(result.toc, nullptr);
        EXPECT_EQ(result.toc->openFlag, 0u); // the drive is closed again
        EXPECT_EQ(result.toc->firstTrack, 1);
        EXPECT_EQ(result.toc->lastTrack, 3);
        ASSERT_EQ(result.toc->trackTable.size(), 3u);
        EXPECT_EQ(result.toc->trackTable[1].size, 176400u);
        EXPECT_EQ(result.toc->leadOut, (RedBookAddress{15, 7, 1, 0}));
        // No server is chosen, so none delivered the disc.
        EXPECT_FALSE(result.disc.has_value());
        EXPECT_EQ(result.match.discId, 0u);
        EXPECT_TRUE(token.empty());
    }
}

TEST_F(DiscRefreshTest, AFailedReadGivesNoTableOfContents)
{
    const QString missing = dir.filePath(QStringLiteral("missing.cue"));
    for (const QString &text : {missing, QString()}) {
        SCOPED_TRACE(text.toStdString());
        errors.clear();
        const RefreshResult result = refresh(text, true);
        const QString named =
            text.isEmpty() ? QStringLiteral("no drive chosen") : text + QStringLiteral(": No such file or directory");
        EXPECT_EQ(errorTexts(), QStringList{QStringLiteral("CD-ROM open failed with return code 2 (%1). Choose a "
                                                           "drive or a disc image (.cue, .toc, .nrg).")
                                                .arg(named)});
        EXPECT_EQ(result.toc, nullptr);
        EXPECT_FALSE(result.disc.has_value());
    }
}

} // namespace
