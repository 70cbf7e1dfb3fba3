// What Convert takes for the rip from the pages: the drive's read offset, the
// eject option and the cover the CD page shows, as "Cover art" allows.

#include "app/windowRunFixture.h"

#include "app/conversionControl.h"
#include "cd/ui/cdPage.h"
#include "tools/ui/mp3Page.h"
#include "ui/pages/pageDialog.h"

#include <QSpinBox>

using namespace runtest;

namespace {

class RipOptionsTest : public WindowRunFixture {
protected:
    cd::CdPage *cdPage() const { return qobject_cast<cd::CdPage *>(client_->pageDialog(CdPage)->page()); }
};

TEST_F(RipOptionsTest, ConvertTakesTheReadOffsetEjectAndTheShownCover)
{
    startProgram();
    addTrack(1, QStringLiteral("01 One"), true);
    QFile jpeg(QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/data/cover.jpg"));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    const QByteArray cover = jpeg.readAll();
    cdPage()->setCover(cover);
    findControl<QSpinBox>(page(CdPage), cdpage::kReadOffset)->setValue(48);
    check(CdPage, cdpage::kEjectWhenDone, true);
    check(Mp3Page, mp3page::kCoverArt, true);

    std::optional<conversion::ConversionSettings> taken = settingsFromPages(pages(), client_->toolLists());
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->readOffset, 48);
    EXPECT_TRUE(taken->ejectWhenDone);
    EXPECT_TRUE(taken->coverArt == cover.toStdString()) << "the run does not get the shown cover";

    // "Cover art" off: no cover for the run; another drive, its own offset.
    check(Mp3Page, mp3page::kCoverArt, false);
    check(CdPage, cdpage::kEjectWhenDone, false);
    combo(CdPage, cdpage::kDriveBox)->setEditText(QStringLiteral("/dev/fakecd2"));
    taken = settingsFromPages(pages(), client_->toolLists());
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->readOffset, 0);
    EXPECT_FALSE(taken->ejectWhenDone);
    EXPECT_TRUE(taken->coverArt.empty());

    // No cover shown: none for the run either.
    check(Mp3Page, mp3page::kCoverArt, true);
    cdPage()->setCover({});
    taken = settingsFromPages(pages(), client_->toolLists());
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->coverArt.empty());
}

} // namespace
