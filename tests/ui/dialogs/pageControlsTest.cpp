// Each builder's struct of controls: every member set, each the control with
// its id (as object name and controlId), and the pages laid out so that they
// grow with the window and show every text whole at their smallest.
#include "ui/dialogs/pageControls.h"
#include "ui/dialogs/controls.h"
#include "ui/dialogs/dialogs.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Named = std::vector<std::pair<const QObject *, int>>;

// The members of each struct with the ids the design gives them.
Named named(const PageDialog &page)
{
    if (const auto *c = page.controls<CdPageControls>())
        return {{c->tracks, 101},     {c->play, 110},          {c->stop, 111},        {c->refresh, 112},
                {c->useCddb, 113},    {c->superGrab, 118},     {c->artist, 103},      {c->title, 105},
                {c->comment, 107},    {c->category, 123},      {c->drive, 115},       {c->grabber, 117},
                {c->tempDir, 120},    {c->custom, 122},        {c->chooseDrive, 128}, {c->chooseTempDir, 129},
                {c->readOffset, 126}, {c->ejectWhenDone, 127}, {c->cover, 130}};
    if (const auto *c = page.controls<Mp3PageControls>())
        return {{c->encoder, 202},
                {c->bitrate, 204},
                {c->lowPriority, 205},
                {c->highQuality, 206},
                {c->encodersAtOnce, 213},
                {c->mp3Directory, 208},
                {c->custom, 210},
                {c->removeDeselect, 211},
                {c->id3v2Tag, 215},
                {c->showToolWindows, 214},
                {c->chooseMp3Directory, 216},
                {c->writeLogAndCue, 217},
                {c->writePlaylist, 218},
                {c->replayGainTags, 219},
                {c->wavListAsAlbum, 220},
                {c->coverArt, 221}};
    if (const auto *c = page.controls<WavPageControls>())
        return {{c->files, 32776}};
    if (const auto *c = page.controls<CddbPageControls>())
        return {{c->servers, 402},
                {c->addServer, 405},
                {c->deleteServer, 406},
                {c->httpServers, 404},
                {c->addHttpServer, 407},
                {c->deleteHttpServer, 408},
                {c->newServer, 411},
                {c->useHttp, 412},
                {c->tryAll, 415},
                {c->update, 409},
                {c->proxy, 414},
                {c->email, 419},
                {c->musicBrainzServer, 424},
                {c->useMusicBrainz, 422},
                {c->format, 417},
                {c->fallbackFormat, 421},
                {c->accurateRipServer, 426},
                {c->coverArtServer, 428}};
    if (const auto *c = page.controls<FuzzyMatchControls>())
        return {{c->matches, 501}, {c->ok, PageDialog::DID_OK}, {c->cancel, PageDialog::DID_CANCEL}};
    if (const auto *c = page.controls<AboutPageControls>())
        return {{c->contact, 419}, {c->toolFile, 420}};
    return {};
}

TEST(PageControls, EachBuilderNamesEveryControlWithItsId)
{
    for (const int dialogId : {100, 200, 300, 400, 500, 600}) {
        SCOPED_TRACE(dialogId);
        std::unique_ptr<PageDialog> page(createDialog(dialogId));
        ASSERT_TRUE(page);
        const Named controls = named(*page);
        ASSERT_FALSE(controls.empty()) << "the dialog keeps its controls by name";
        for (const auto &[control, id] : controls) {
            SCOPED_TRACE(id);
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(page->isAncestorOf(qobject_cast<const QWidget *>(control)));
            EXPECT_EQ(controlId(control), id);
            EXPECT_EQ(control->objectName(), QString::number(id));
            EXPECT_EQ(findControlObject(page.get(), id), control);
        }
    }
}

TEST(PageControls, ADialogHoldsOnlyItsOwnControls)
{
    std::unique_ptr<PageDialog> cd(createDialog(100));
    EXPECT_EQ(cd->controls<Mp3PageControls>(), nullptr);
    PageDialog bare(100);
    EXPECT_EQ(bare.controls<CdPageControls>(), nullptr);
}

// What a control shows must fit it: a button, box or label narrower than
// its text (a label that does not wrap) is cut.
void expectNothingCut(const PageDialog &page)
{
    for (const QWidget *widget : page.findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        const auto *label = qobject_cast<const QLabel *>(widget);
        const bool textWidget = qobject_cast<const QAbstractButton *>(widget) || (label && !label->wordWrap()) ||
                                qobject_cast<const QComboBox *>(widget) || qobject_cast<const QSpinBox *>(widget);
        if (!textWidget)
            continue;
        EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
            << page.dialogId() << " " << controlId(widget) << " " << (label ? label->text() : QString()).toStdString();
        EXPECT_GE(widget->height(), widget->minimumSizeHint().height())
            << page.dialogId() << " " << controlId(widget) << " " << widget->metaObject()->className() << " "
            << (label ? label->text() : QString()).toStdString() << " y " << widget->y() << " page " << page.height();
    }
}

TEST(PageControls, AtTheirSmallestThePagesCutNoText)
{
    for (const int dialogId : {100, 200, 300, 400, 600}) {
        SCOPED_TRACE(dialogId);
        std::unique_ptr<PageDialog> page(createDialog(dialogId));
        page->show();
        page->resize(1, 1); // held at the layout's minimum
        QApplication::processEvents();
        EXPECT_EQ(page->size(), page->minimumSize().expandedTo(page->minimumSizeHint()));
        expectNothingCut(*page);
        // The About page's notice wraps: it asks for no width of a whole line.
        if (dialogId == 600) {
            EXPECT_LT(page->minimumSizeHint().width(), 600);
        }
    }
}

// The text fields take the width the window gives; the boxes of a few
// items keep theirs.
TEST(PageControls, FieldsGrowWithThePage)
{
    const struct {
        int dialogId;
        int growing;
    } cases[] = {{100, 103}, {100, 122}, {200, 208}, {200, 210}, {400, 411}, {400, 414}, {400, 417}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.growing);
        std::unique_ptr<PageDialog> page(createDialog(c.dialogId));
        page->resize(page->minimumSizeHint());
        page->show();
        QApplication::processEvents();
        auto *field = findControl<QWidget>(page.get(), c.growing);
        const int small = field->width();
        page->resize(page->width() + 400, page->height() + 200);
        QApplication::processEvents();
        EXPECT_GE(field->width(), small + 150);
        expectNothingCut(*page);
    }
}

} // namespace

namespace {

// The controls whose name does not say what they do tell it in a tooltip:
// "Super grab", both "Custom" fields with their labels, "Encoders at once",
// "Fallback FF" and the new options and servers.
TEST(PageControls, TheOptionsThatNeedItExplainThemselves)
{
    const struct {
        int dialogId;
        std::vector<int> ids;
    } pages[] = {{100, {118, 121, 122, 126, 127, 128, 129}},
                 {200, {209, 210, 212, 213, 216, 217, 218, 219, 220, 221}},
                 {400, {417, 420, 421, 426, 428}}};
    for (const auto &entry : pages) {
        std::unique_ptr<PageDialog> page(createDialog(entry.dialogId));
        for (const int id : entry.ids) {
            const QWidget *control = qobject_cast<const QWidget *>(findControlObject(page.get(), id));
            ASSERT_NE(control, nullptr) << entry.dialogId << " " << id;
            EXPECT_FALSE(control->toolTip().isEmpty()) << entry.dialogId << " " << id;
        }
    }
}

} // namespace
