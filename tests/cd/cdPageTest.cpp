/*
 * Drives the CD page as a user would, through its controls and menu commands, and checks what
 * reaches the profile, the worker and the drive. Each test runs in a temporary current directory,
 * because the tool file and QUENDRIL.INI are found by relative name. A restart is played by
 * closing the page, which saves its settings, and opening a new one that reads them back. Drive
 * access is seen only through the messages on the error line.
 */
#include "cd/ui/cdPage.h"
#include "app/pages.h"
#include "cd/trackRecord.h"
#include "core/controlId.h"
#include "core/messages.h"
#include "core/profile.h"
#include "core/report.h"
#include "core/shared.h"
#include "discImage.h"
#include "resources/controls.h"
#include "resources/dialogs.h"
#include "resources/menus.h"
#include "tools/mp3Bitrate.h"
#include "tools/toolLists.h"
#include "ui/lists/listWidget.h"
#include "ui/pages/pageDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Two grabbers in a fixed order: with no stored choice the page shows the first, and the tests
// choose the second to tell a restored setting from the default.
constexpr const char *kToolFile = "grabberid=cd-paranoia\n"
                                  "grabberexe=cd-paranoia\n"
                                  "grabberid=cdparanoia\n"
                                  "grabberexe=cdparanoia\n";

// A CD page in a directory of its own, with its tool file.
class CdPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        // This must come before the page is opened, or it would read and write the files of
        // whatever directory the tests were started in.
        QDir::setCurrent(dir.path());
        QFile file(QStringLiteral("quendril.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when it leaves this scope, so the tool file is complete
        // before a test opens the page.
        file.write(kToolFile);
    }

    void TearDown() override
    {
        // The error callback refers to this fixture, so it goes first. The page follows while the
        // current directory is still the test's own.
        report::detachLines();
        page.reset();
        QDir::setCurrent(previous);
    }

    // The error line's texts, without their numbers.
    void collectErrors()
    {
        // Everything up to the first ". " is the error's running number and is cut; a later ". "
        // in the text stays.
        report::attachLines([](const QString &) {},
                            [this](const QString &text) { errors << text.section(QStringLiteral(". "), 1); });
    }

    ListWidget *tracks() { return control<ListWidget>(cdpage::kTrackList); }

    // The default size is one minute of CD audio: 60 seconds at 176400 bytes each. The list takes
    // over the record, and the returned pointer is only for addressing it there.
    ListRecord *addTrack(std::uint32_t number, std::uint32_t size = 10584000)
    {
        auto records = ListWidget::allocateRecords<TrackRecord>(1);
        *records.front()->fields<TrackRecord>() = makeAudioTrackRecord(number, 1, 0, size, 2);
        records.front()->text = QStringLiteral("track %1").arg(number);
        return tracks()->insertRecords(std::move(records));
    }

    void open()
    {
        // The new page is loaded before reset() destroys the old one, so the two exist together
        // for a moment. A test that reopens has to call closePage() first, as that is what saves
        // the settings the new page reads.
        page.reset(loadPageDialog(100, nullptr));
        page->initDialog();
    }

    template <typename T> T *control(int id) { return findControl<T>(page.get(), id); }

    QTemporaryDir dir;
    QString previous;
    std::unique_ptr<PageDialog> page;
    // Stays empty unless collectErrors() has been called, so a test that checks it must attach the
    // lines first.
    QStringList errors;
};

// Stands in for the worker window and keeps what was posted to it.
class PostedMessages final : public QObject {
public:
    struct Message {
        int number;
        std::intptr_t mp1;
        std::intptr_t mp2;
    };
    std::vector<Message> messages;

    // The values are copied because Qt deletes a posted event once it is delivered. Other events
    // go on to QObject, which needs them for its own work.
    bool event(QEvent *event) override
    {
        if (const ProgramEvent *message = ProgramEvent::from(event)) {
            messages.push_back({message->message(), message->mp1(), message->mp2()});
            return true;
        }
        return QObject::event(event);
    }
};

TEST_F(CdPageTest, FreshProfileShowsDefaults)
{
    open();
    EXPECT_EQ(control<QLineEdit>(cdpage::kTitle)->text(), "Title");
    auto *grabber = control<DropDownList>(cdpage::kGrabberBox);
    ASSERT_EQ(grabber->count(), 2);
    EXPECT_EQ(grabber->entryText(), "cd-paranoia");
    EXPECT_FALSE(control<QCheckBox>(cdpage::kUseCddb)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(cdpage::kSuperGrab)->isChecked());
    // The list is shared by the program, not held by the page: opening the page fills it from the
    // tool file, and closePage() empties it again.
    ASSERT_EQ(grabberList.size(), 2u);
    EXPECT_EQ(grabberList[1].grabberid, "cdparanoia");

    page->closePage();
    EXPECT_TRUE(grabberList.empty());
}

TEST_F(CdPageTest, SettingsComeBackAfterRestart)
{
    open();
    control<DropDownList>(cdpage::kGrabberBox)->setEntryText("cdparanoia");
    control<QComboBox>(cdpage::kDriveBox)->setCurrentText("/tmp/disc image.cue");
    control<QLineEdit>(cdpage::kTempDir)->setText("/tmp/wav");
    // The letter outside ASCII shows whether the text survives the encoding of the settings file.
    control<QLineEdit>(cdpage::kArtist)->setText("Ärtist");
    control<QCheckBox>(cdpage::kSuperGrab)->setChecked(true);
    page->closePage();

    open();
    EXPECT_EQ(control<DropDownList>(cdpage::kGrabberBox)->entryText(), "cdparanoia");
    EXPECT_EQ(control<QComboBox>(cdpage::kDriveBox)->currentText(), "/tmp/disc image.cue");
    EXPECT_EQ(control<QLineEdit>(cdpage::kTempDir)->text(), "/tmp/wav");
    EXPECT_EQ(control<QLineEdit>(cdpage::kArtist)->text(), "Ärtist");
    EXPECT_TRUE(control<QCheckBox>(cdpage::kSuperGrab)->isChecked());
    // This box was not touched, so it must still be off; a mix-up of the two check boxes' keys
    // would show here.
    EXPECT_FALSE(control<QCheckBox>(cdpage::kUseCddb)->isChecked());
}

TEST_F(CdPageTest, GrabberNotInToolFileStillShows)
{
    {
        // The inner scope ends the Profile before the page opens and reads the same file.
        Profile profile;
        profile.writeText("CD", "Grabber", QStringLiteral("retired-grabber"));
    }
    open();
    // A stored grabber that the tool file no longer lists is kept as text; falling back to the
    // first entry would lose the user's choice at the next save.
    EXPECT_EQ(control<DropDownList>(cdpage::kGrabberBox)->entryText(), "retired-grabber");
}

TEST_F(CdPageTest, ClearedFieldRemovesItsKey)
{
    open();
    control<QLineEdit>(cdpage::kTempDir)->setText("/tmp/wav");
    page->closePage();
    open();
    // The key has to exist before its removal can be tested, which is why the page was first
    // closed with a directory in the field.
    control<QLineEdit>(cdpage::kTempDir)->clear();
    page->closePage();

    QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
    EXPECT_FALSE(ini.contains(QStringLiteral("CD/TempDir")));
    // A field that still has text keeps its key, so the missing TempDir does not come from an
    // empty or unwritten file.
    EXPECT_TRUE(ini.contains(QStringLiteral("CD/Title")));
}

TEST_F(CdPageTest, TrackListViewComesBackAfterRestart)
{
    open();
    page->command(703); // icon view
    page->command(706); // mini icons
    const ContainerInfo chosen = tracks()->containerInfo();
    // Without this check the test could pass with mini icons off both before and after the
    // restart.
    ASSERT_TRUE(chosen.attributes & CV_MINI);
    page->closePage();

    open();
    EXPECT_EQ(tracks()->containerInfo().attributes, chosen.attributes);
    EXPECT_EQ(tracks()->containerInfo().splitBar, chosen.splitBar);
    // The mini-icons flag follows the stored view: the next choice turns them off.
    page->command(706);
    // Command 706 toggles. Had the page restored the view but not its own flag, this choice would
    // turn mini icons on again instead of off.
    EXPECT_FALSE(tracks()->viewAttributes() & CV_MINI);
}

// Stored view settings of another form or out of range leave the track
// list as the page sets it up.
TEST_F(CdPageTest, ContainerInfoValuesOfAnotherFormAreIgnored)
{
    open();
    // The untouched view is the measure for both rounds: whatever is ignored must leave exactly
    // this state.
    const ContainerInfo fresh = tracks()->containerInfo();
    page->closePage();
    {
        QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
        // Each value fails in its own way: a view name that does not exist, a number where the
        // page writes true or false, and a split bar below zero. The settings object writes them
        // out at the end of the scope, before the page opens.
        ini.setValue(QStringLiteral("CD/ContainerInfo/View"), QStringLiteral("sideways"));
        ini.setValue(QStringLiteral("CD/ContainerInfo/MiniIcons"), QStringLiteral("1"));
        ini.setValue(QStringLiteral("CD/ContainerInfo/SplitBar"), QStringLiteral("-5"));
    }
    open();
    EXPECT_EQ(tracks()->containerInfo(), fresh);

    page->closePage();
    {
        QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
        // The named keys lie below this name and are removed first, so that the page finds only
        // the single binary value and cannot take its view from them.
        ini.remove(QStringLiteral("CD/ContainerInfo"));
        ini.setValue(QStringLiteral("CD/ContainerInfo"), QByteArray(91, '\0')); // an old record of another size
    }
    open();
    EXPECT_EQ(tracks()->containerInfo(), fresh);
}

TEST_F(CdPageTest, ContainerInfoIsSavedAsNamedKeys)
{
    open();
    page->closePage();
    QFile file(QStringLiteral("QUENDRIL.INI"));
    // The file is read as raw text because the written form itself is under test; QSettings would
    // hide it. In this format a nested key is joined by a backslash and the blank in "Use CDDB"
    // becomes %20.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    for (const char *line :
         {"ContainerInfo\\View=details\n", "ContainerInfo\\MiniIcons=false\n", "ContainerInfo\\DetailsTitles=true\n",
          "SuperGrab=false\n", "Use%20CDDB=false\n", "Title=Title\n"})
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.constData();
    // QSettings writes binary values with this mark, so its absence shows that no setting is
    // stored as a raw record.
    EXPECT_FALSE(text.contains("@ByteArray")) << text.constData();
}

TEST_F(CdPageTest, RefreshAsksTheWorkerWithThePage)
{
    PostedMessages worker;
    QObject *previousWorker = workerWindowHandle;
    workerWindowHandle = &worker;
    open();
    control<QPushButton>(cdpage::kRefreshButton)->click();
    page->command(cdpage::kRefresh); // "Refresh" of the background menu
    QCoreApplication::sendPostedEvents(&worker);
    // Restored ahead of the checks: a failing ASSERT leaves the function at once and would
    // otherwise leave the pointer on a dead local object.
    workerWindowHandle = previousWorker;

    ASSERT_EQ(worker.messages.size(), 2u);
    for (const auto &message : worker.messages) {
        EXPECT_EQ(message.number, msg::lookupDisc);
        // The page passes itself as the first parameter, which tells the worker whose disc is
        // wanted; the button and the menu command must post the same message.
        EXPECT_EQ(message.mp1, reinterpret_cast<std::intptr_t>(page.get()));
        EXPECT_EQ(message.mp2, 0);
    }
}

TEST_F(CdPageTest, PlayAndStopGoToTheDrive)
{
    open();
    collectErrors();
    const QString missing = dir.filePath(QStringLiteral("no such disc.cue"));
    // The name of a missing file makes any attempt to open the drive visible as an error, so
    // silence proves that no attempt was made.
    control<QComboBox>(cdpage::kDriveBox)->setCurrentText(missing);

    // No record with the cursor: nothing is played, no drive opened.
    page->command(cdpage::kPlayButton);
    EXPECT_TRUE(errors.isEmpty());

    addTrack(1);
    ListRecord *second = addTrack(258); // reaches the drive as 8 bits: track 2
    // Play goes by the cursor, not by the selection, so the record is given the cursor explicitly.
    tracks()->setEmphasis(second, CRA_CURSORED, true);
    control<QPushButton>(cdpage::kPlayButton)->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("CD-ROM open failed with return code 2")});

    // A disc image opens but cannot play: stop and play fail as controls.
    errors.clear();
    const QString cue = testimage::writeCueImage(QDir(dir.path()), QStringLiteral("disc"), testimage::threeTrackDisc());
    // The blanks around the name must be cut before the open, or the image would not be found and
    // an open error would come instead of control errors.
    control<QComboBox>(cdpage::kDriveBox)->setCurrentText(QStringLiteral("  ") + cue + QStringLiteral(" "));
    page->command(cdpage::kPlayButton);
    EXPECT_EQ(errors, (QStringList{QStringLiteral("CD-ROM control failed with return code 0x2"),
                                   QStringLiteral("CD-ROM control failed with return code 0x2")}));

    errors.clear();
    // The button and the menu command each send one stop, and each stop of an image leaves one
    // error.
    control<QPushButton>(cdpage::kStopButton)->click();
    page->command(cdpage::kStop);
    EXPECT_EQ(errors, (QStringList{QStringLiteral("CD-ROM control failed with return code 0x2"),
                                   QStringLiteral("CD-ROM control failed with return code 0x2")}));
}

TEST_F(CdPageTest, PlayOfTheRecordMenuPlaysThePopupsRecord)
{
    open();
    collectErrors();
    control<QComboBox>(cdpage::kDriveBox)->setCurrentText(dir.filePath(QStringLiteral("gone.cue")));
    // This command plays the record the popup menu was opened on, so it has nothing to act on
    // before a popup.
    page->command(cdpage::kPlay); // no popup yet: nothing
    EXPECT_TRUE(errors.isEmpty());

    ListRecord *record = addTrack(1);
    page->resize(800, 500);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    // The record's place depends on the view, so the view is set and laid out by the event loop
    // before the position is asked for.
    tracks()->setViewAttributes(CV_ICON);
    QApplication::processEvents();
    const QPoint at = tracks()->mapTo(page.get(), tracks()->recordTextRect(record).center());
    // The click goes to the native window rather than straight to the list, so Qt finds the target
    // and raises the context menu as it does for a user.
    QTest::mouseClick(page->windowHandle(), Qt::RightButton, {}, at);
    QApplication::processEvents();
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *play = findMenuItem(menu, cdpage::kPlay);
    ASSERT_NE(play, nullptr);
    // The entry is clicked at its place in the menu, so the path from the popup's record through
    // the menu action to the page's command is tested whole.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(play).center());
    QApplication::processEvents();
    EXPECT_EQ(errors, QStringList{QStringLiteral("CD-ROM open failed with return code 2")});
}

TEST_F(CdPageTest, EscapeOnThePageDoesNothing)
{
    open();
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    addTrack(1);
    control<QLineEdit>(cdpage::kArtist)->setText(QStringLiteral("kept"));
    // The view inside the list takes the keys, not the list itself. Neither Escape may close the
    // page, drop the record or undo the typed text.
    QTest::keyClick(tracks()->currentView(), Qt::Key_Escape);
    QTest::keyClick(control<QLineEdit>(cdpage::kArtist), Qt::Key_Escape);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(tracks()->recordCount(), 1);
    EXPECT_EQ(control<QLineEdit>(cdpage::kArtist)->text(), "kept");
}

TEST_F(CdPageTest, ShowingAfterABitrateChangeRecomputesOnce)
{
    publishBitrateText(QStringLiteral("128"));
    // Publishing the text alone does not tell the page of a change; it compares generations when
    // shown, so the raise has to follow.
    raiseBitrateGeneration();
    open();
    ListRecord *record = addTrack(1);
    page->show(); // the generation moved since the page last looked
    // The added track lasts 60 seconds, and 128 kbit/s is 16000 bytes a second, which makes 960000
    // bytes.
    EXPECT_EQ(record->fields<TrackRecord>()->mp3Size, 960000u);

    // A size no computation would give here: if it survives hiding and showing, the page did not
    // recompute without a new generation.
    record->fields<TrackRecord>()->mp3Size = 1; // a stale value stays while the bitrate does
    page->hide();
    page->show();
    EXPECT_EQ(record->fields<TrackRecord>()->mp3Size, 1u);

    publishBitrateText(QStringLiteral("Default"));
    raiseBitrateGeneration();
    page->hide();
    page->show();
    // "Default" names no bitrate to compute with, so the size becomes 0. The change from 1 also
    // shows that the raised generation was noticed.
    EXPECT_EQ(record->fields<TrackRecord>()->mp3Size, 0u);
}

} // namespace
