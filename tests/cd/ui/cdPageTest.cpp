#include "cd/ui/cdPage.h"

#include "cd/cdDrive.h"
#include "cd/trackRecord.h"
#include "cd/trackTableModel.h"
#include "core/profile.h"
#include "core/report.h"
#include "names/lookupJobs.h"
#include "support/discImage.h"
#include "support/runningDialog.h"
#include "tools/mp3Bitrate.h"
#include "tools/toolLists.h"
#include "ui/dialogs/controls.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/menus.h"
#include "ui/dialogs/pathChooser.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Two grabbers, an id and a program for each. Their order counts: the tests expect cd-paranoia as
// the first entry of the drop-down, chosen in a new profile, and cdparanoia at index 1.
constexpr const char *kToolFile = "grabberid=cd-paranoia\n"
                                  "grabberexe=cd-paranoia\n"
                                  "grabberid=cdparanoia\n"
                                  "grabberexe=cdparanoia\n";

// A CD page in a directory of its own, with its tool file.
class CdPageTest : public ::testing::Test {
protected:
    // Has to run before a page is made, because the profile and the tool file are found through
    // the current directory. The tool file is closed, and so written out, when the local QFile
    // goes at the end of this method.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // The profile is kept here: the current directory holds one.
        ASSERT_TRUE(QFile(QStringLiteral("QUENDRIL.INI")).open(QIODevice::WriteOnly));
        QFile file(QStringLiteral("quendril.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kToolFile);
    }

    // The order matters: the report lines are detached first because their callback holds this
    // fixture, then the page goes while the temporary directory is still the current one, and the
    // old directory comes back last.
    void TearDown() override
    {
        report::detachLines();
        page.reset();
        QDir::setCurrent(previous);
    }

    // The error line's texts, without their numbers.
    void collectErrors()
    {
        // Keeps what follows the first ". ", so "3. CD-ROM open failed" becomes "CD-ROM open
        // failed". A later ". " inside the message stays, which the expected texts with "Choose a
        // drive" depend on.
        report::attachLines([](const QString &) {},
                            [this](const QString &text) { errors << text.section(QStringLiteral(". "), 1); });
    }

    ModelList *tracks() { return control<ModelList>(cdpage::kTrackList); }
    cd::TrackTableModel &model() { return cdPage()->trackList().model(); }

    // A track at the end of the list; returns its row.
    int addTrack(std::uint32_t number, std::uint32_t size = 10584000)
    {
        // The rows are copied out, one is added and the whole list is set again. The track lasts
        // one minute, which the default size matches: 60 seconds of 176400 bytes are 10584000. The
        // cursor is not set here; a test that needs it calls setCurrentRow itself.
        std::vector<cd::TrackTableModel::Row> rows;
        for (int r = 0; r < model().size(); ++r)
            rows.push_back(model().row(r));
        rows.push_back({QStringLiteral("track %1").arg(number), makeAudioTrackRecord(number, 1, 0, size, 2)});
        model().setRows(std::move(rows));
        return model().size() - 1;
    }

    void setView(std::uint32_t attributes)
    {
        // Starts from the present view settings and passes a mask naming the attributes, so the
        // split bar and the other values are not what this call is meant to change.
        ContainerInfo info = tracks()->containerInfo();
        info.attributes = attributes;
        tracks()->setContainerInfo(info, CMA_FLWINDOWATTR);
    }

    // May be called again in the same test: the earlier dialog is destroyed and a new one filled
    // from the tool file and the profile. Values that were to survive must have been saved before.
    // The CdPage made here is reached later through page->page(), so the test keeps no pointer of
    // its own.
    void open()
    {
        tools = readToolLists();
        page.reset(createDialog(100));
        new cd::CdPage(*page, tools.grabbers);
        page->page()->load();
    }

    template <typename T> T *control(int id) { return findControl<T>(page.get(), id); }
    // Gives null if the dialog holds a page of another class or none.
    cd::CdPage *cdPage() const { return qobject_cast<cd::CdPage *>(page->page()); }

    // An item of the page's menus chosen: the menus the list's popup
    // builds (the track's, the list's), as the user meets them.
    void choose(int itemId)
    {
        // The track's menu is searched first, so an item found in both menus is triggered there.
        // Each menu lives for one turn of the loop; trigger() runs the connected action before it
        // returns, while the menu still exists.
        for (const int menuId : {602, 700}) {
            std::unique_ptr<QMenu> menu(cdPage()->trackList().popup().loadMenu(menuId, page.get()));
            ASSERT_TRUE(menu);
            if (QAction *item = findMenuItem(menu.get(), itemId)) {
                item->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << itemId;
    }

    // The clicked signal is handled before click() returns, so the result can be checked on the
    // next line. A disabled button ignores the call.
    void click(int button) { control<QPushButton>(button)->click(); }

    // Declared first and therefore destroyed last: the directory is removed after the other
    // members are gone.
    QTemporaryDir dir;
    QString previous;
    ToolLists tools;
    std::unique_ptr<PageDialog> page;
    // Grows with each reported error once collectErrors() has been called; tests clear it between
    // steps to count the errors of one action.
    QStringList errors;
};

// Stands in for the worker and keeps the requests it was given.
class RecordingJobs final : public LookupJobs {
public:
    // The request is copied, so later changes on the page do not alter it. No result is sent back:
    // a test that wants one emits refreshFinished or matchChoiceRequested itself.
    void requestRefresh(const RefreshRequest &request) override { refreshes.push_back(request); }
    void requestSiteLists(const CddbSettings &) override {}
    void cancel() override {}
    std::vector<RefreshRequest> refreshes;
};

TEST_F(CdPageTest, FreshProfileShowsDefaults)
{
    // The profile is an empty file here, so what the controls show comes from the page's defaults
    // and from the tool file.
    open();
    EXPECT_EQ(control<QLineEdit>(cdpage::kTitle)->text(), "Title");
    auto *grabber = control<DropDownList>(cdpage::kGrabberBox);
    ASSERT_EQ(grabber->count(), 2);
    EXPECT_EQ(grabber->entryText(), "cd-paranoia");
    EXPECT_FALSE(control<QCheckBox>(cdpage::kUseCddb)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(cdpage::kSuperGrab)->isChecked());
    EXPECT_EQ(grabber->itemText(1), "cdparanoia");
}

TEST_F(CdPageTest, SettingsComeBackAfterRestart)
{
    open();
    control<DropDownList>(cdpage::kGrabberBox)->setEntryText("cdparanoia");
    // A path with a space, and an artist with a letter outside ASCII below, must pass through the
    // profile unchanged.
    control<QComboBox>(cdpage::kDriveBox)->setCurrentText("/tmp/disc image.cue");
    control<QLineEdit>(cdpage::kTempDir)->setText("/tmp/wav");
    control<QLineEdit>(cdpage::kArtist)->setText("Ärtist");
    control<QCheckBox>(cdpage::kSuperGrab)->setChecked(true);
    page->page()->save();

    open();
    EXPECT_EQ(control<DropDownList>(cdpage::kGrabberBox)->entryText(), "cdparanoia");
    EXPECT_EQ(control<QComboBox>(cdpage::kDriveBox)->currentText(), "/tmp/disc image.cue");
    EXPECT_EQ(control<QLineEdit>(cdpage::kTempDir)->text(), "/tmp/wav");
    EXPECT_EQ(control<QLineEdit>(cdpage::kArtist)->text(), "Ärtist");
    EXPECT_TRUE(control<QCheckBox>(cdpage::kSuperGrab)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(cdpage::kUseCddb)->isChecked());
}

// The page's settings value is what its controls show, and showing a value
// sets every control; the grabber the tool file offers is chosen as its item.
TEST_F(CdPageTest, TheSettingsValueFollowsTheControlsBothWays)
{
    open();
    CdSettings settings = cdPage()->settings();
    EXPECT_EQ(settings.grabber, "cd-paranoia");
    EXPECT_EQ(settings.title, "Title");
    // The fields are set by position: grabber, drive, temporary directory, grabber options, super
    // grab, CDDB, title, artist, comment, category, read offsets, eject. A field added in the
    // middle of CdSettings would shift the values after it.
    settings = {"cdparanoia",
                "/dev/sr9",
                "/tmp/wav",
                "-Z",
                true,
                true,
                "Tango",
                "Piazzolla",
                "live",
                "jazz",
                {{"/dev/sr9", 48}, {"/dev/sr0", -12}},
                true};
    cdPage()->setSettings(settings);
    // The offset of /dev/sr0 has no control showing it while /dev/sr9 is the drive, yet it must be
    // part of the value the page gives back.
    EXPECT_EQ(cdPage()->settings(), settings);
    EXPECT_EQ(control<QSpinBox>(cdpage::kReadOffset)->value(), 48);
    EXPECT_TRUE(control<QCheckBox>(cdpage::kEjectWhenDone)->isChecked());
    EXPECT_TRUE(cdPage()->ejectWhenDone());
    EXPECT_EQ(control<DropDownList>(cdpage::kGrabberBox)->currentIndex(), 1);
    EXPECT_EQ(control<QLineEdit>(cdpage::kComment)->text(), "live");
    EXPECT_EQ(control<QLineEdit>(cdpage::kCategory)->text(), "jazz");
    EXPECT_EQ(cdPage()->drive(), "/dev/sr9");
    EXPECT_EQ(cdPage()->grabberOptions(), "-Z");
    EXPECT_TRUE(cdPage()->superGrab());
    EXPECT_TRUE(cdPage()->useCddb());
}

TEST_F(CdPageTest, GrabberNotInToolFileStillShows)
{
    {
        // The block ends the Profile before open() reads the same file.
        Profile profile;
        profile.writeText("CD", "Grabber", QStringLiteral("retired-grabber"));
    }
    // The tool file offers no such grabber, so the name has to appear as the box's entry text
    // although it is none of the items.
    open();
    EXPECT_EQ(control<DropDownList>(cdpage::kGrabberBox)->entryText(), "retired-grabber");
}

TEST_F(CdPageTest, ClearedFieldRemovesItsKey)
{
    open();
    // Saved once with a text, so that the second save has a key to remove and cannot pass by
    // merely not writing one. The title still shows its default text and keeps its key.
    control<QLineEdit>(cdpage::kTempDir)->setText("/tmp/wav");
    page->page()->save();
    open();
    control<QLineEdit>(cdpage::kTempDir)->clear();
    page->page()->save();

    QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
    EXPECT_FALSE(ini.contains(QStringLiteral("CD/TempDir")));
    EXPECT_TRUE(ini.contains(QStringLiteral("CD/Title")));
}

TEST_F(CdPageTest, TrackListViewComesBackAfterRestart)
{
    open();
    choose(703); // icon view
    choose(706); // mini icons
    // A copy, because open() below destroys the list these values are compared with.
    const ContainerInfo chosen = tracks()->containerInfo();
    ASSERT_TRUE(chosen.attributes & CV_MINI);
    page->page()->save();

    open();
    EXPECT_EQ(tracks()->containerInfo().attributes, chosen.attributes);
    EXPECT_EQ(tracks()->containerInfo().splitBar, chosen.splitBar);
    // The mini-icons flag follows the stored view: the next choice turns them off.
    choose(706);
    EXPECT_FALSE(tracks()->viewAttributes() & CV_MINI);
}

// The left pane ends where the profile says: with LastLeftField=2 the track
// number stays beside the name, and is stored so again.
TEST_F(CdPageTest, StoredLastLeftFieldComesBackAsStored)
{
    {
        // QSettings writes its changes out when it is destroyed, so the block has to close before
        // the page is opened.
        QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("CD/ContainerInfo/View"), QStringLiteral("details"));
        // Columns count from 0: Icon, Filename, Track #. The value 2 therefore keeps three columns
        // on the left, and Type is the first on the right.
        ini.setValue(QStringLiteral("CD/ContainerInfo/LastLeftField"), 2);
        ini.setValue(QStringLiteral("CD/ContainerInfo/SplitBar"), 150);
    }
    open();
    EXPECT_EQ(tracks()->containerInfo().lastLeftField, 2);
    EXPECT_EQ(tracks()->containerInfo().splitBar, 150);
    // Both panes have the same columns and hide those of the other, so a left column must be shown
    // in one and hidden in the other.
    for (int column : {tracklist::kIcon, tracklist::kFilename, tracklist::kTrackNumber}) {
        EXPECT_FALSE(tracks()->leftPane()->isColumnHidden(column)) << column;
        EXPECT_TRUE(tracks()->rightPane()->isColumnHidden(column)) << column;
    }
    EXPECT_FALSE(tracks()->rightPane()->isColumnHidden(tracklist::kType));
    page->page()->save();
    QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("CD/ContainerInfo/LastLeftField")).toInt(), 2);
}

// Stored view settings of another form or out of range leave the track
// list as the page sets it up.
TEST_F(CdPageTest, ContainerInfoValuesOfAnotherFormAreIgnored)
{
    open();
    const ContainerInfo fresh = tracks()->containerInfo();
    // Saving first writes a full set of valid keys, so the values replaced below are the ones
    // being tested and not missing neighbours.
    page->page()->save();
    {
        QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
        // Three kinds of unusable value: a view name that does not exist, a flag written as "1"
        // where the page writes true or false, and a negative split bar position.
        ini.setValue(QStringLiteral("CD/ContainerInfo/View"), QStringLiteral("sideways"));
        ini.setValue(QStringLiteral("CD/ContainerInfo/MiniIcons"), QStringLiteral("1"));
        ini.setValue(QStringLiteral("CD/ContainerInfo/SplitBar"), QStringLiteral("-5"));
    }
    open();
    EXPECT_EQ(tracks()->containerInfo(), fresh);

    // Writes good keys again, then the whole group is removed and a single value of 91 bytes is
    // put under the group's own name. With no named keys left, the page must come up as in a new
    // profile.
    page->page()->save();
    {
        QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
        ini.remove(QStringLiteral("CD/ContainerInfo"));
        ini.setValue(QStringLiteral("CD/ContainerInfo"), QByteArray(91, '\0')); // an old record of another size
    }
    open();
    EXPECT_EQ(tracks()->containerInfo(), fresh);
}

TEST_F(CdPageTest, ContainerInfoIsSavedAsNamedKeys)
{
    open();
    page->page()->save();
    QFile file(QStringLiteral("QUENDRIL.INI"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw text is checked because QSettings would hide the form on reading. In an INI file it
    // writes the separator of a subgroup as a backslash and a space in a key as %20.
    const QByteArray text = file.readAll();
    for (const char *line :
         {"ContainerInfo\\View=details\n", "ContainerInfo\\MiniIcons=false\n", "ContainerInfo\\DetailsTitles=true\n",
          "SuperGrab=false\n", "Use%20CDDB=false\n", "Title=Title\n"})
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.constData();
    // QSettings marks a byte array with this word, so its absence shows that the values were
    // stored as plain text.
    EXPECT_FALSE(text.contains("@ByteArray")) << text.constData();
}

TEST_F(CdPageTest, RefreshAsksTheJobsWithTheTextsAndSettingsOfThatMoment)
{
    RecordingJobs jobs;
    // The page gets a function that reads this variable by reference, not a copy. Changing the
    // address between two refreshes shows that the settings are asked for at each refresh.
    CddbSettings settings;
    settings.email = "first@example.org";
    page.reset(createDialog(100));
    (new cd::CdPage(*page, {}, &jobs, [&settings] { return settings; }))->load();
    control<QComboBox>(cdpage::kDriveBox)->setEditText(QStringLiteral("/dev/sr1"));
    control<QLineEdit>(cdpage::kArtist)->setText(QStringLiteral("An Artist"));
    control<QLineEdit>(cdpage::kComment)->setText(QStringLiteral("A Comment"));
    control<QLineEdit>(cdpage::kCategory)->setText(QStringLiteral("rock"));
    control<QCheckBox>(cdpage::kUseCddb)->setChecked(true);
    control<QPushButton>(cdpage::kRefreshButton)->click();
    settings.email = "second@example.org";
    control<QCheckBox>(cdpage::kUseCddb)->setChecked(false);
    choose(cdpage::kRefresh); // "Refresh" of the background menu

    // Two requests are expected, one from the button and one from the menu; the check stops the
    // test before a missing one is indexed.
    ASSERT_EQ(jobs.refreshes.size(), 2u);
    const RefreshRequest &first = jobs.refreshes[0];
    EXPECT_EQ(first.driveText, "/dev/sr1");
    EXPECT_EQ(first.texts.artist, "An Artist");
    EXPECT_EQ(first.texts.title, "Title");
    EXPECT_EQ(first.texts.comment, "A Comment");
    EXPECT_EQ(first.texts.category, "rock");
    EXPECT_TRUE(first.useCddb);
    EXPECT_EQ(first.cddb.email, "first@example.org");
    EXPECT_FALSE(jobs.refreshes[1].useCddb);
    EXPECT_EQ(jobs.refreshes[1].cddb.email, "second@example.org");
}

TEST_F(CdPageTest, TheResultBuildsTheListAndTheMatchDialogFulfilsTheChoice)
{
    RecordingJobs jobs;
    page.reset(createDialog(100));
    (new cd::CdPage(*page, {}, &jobs))->load();
    page->show();
    const QString image =
        testimage::writeCueImage(QDir(dir.path()), QStringLiteral("disc"), testimage::threeTrackDisc());
    // The table of contents is read from a real image written for the test, and shared because the
    // result carries a pointer to it.
    auto toc = std::make_shared<DiscToc>();
    ASSERT_TRUE(readDisc(*toc, image.toStdString()));

    // A failed read leaves the list as it was; a table of contents without a
    // record names the tracks by the request's fallback format.
    RefreshResult result;
    result.request.texts.artist = "Request Artist";
    result.request.cddb.fallbackFormat = "%k-%a";
    // The result has no table of contents yet, which the page takes as a failed read.
    emit jobs.refreshFinished(result);
    EXPECT_EQ(tracks()->rowCount(), 0);
    result.toc = toc;
    emit jobs.refreshFinished(result);
    ASSERT_EQ(tracks()->rowCount(), 3);
    // Without a disc record the artist comes from the request. The format "%k-%a" puts the track
    // number in two digits first, hence the "02" checked for the second row.
    EXPECT_EQ(model().row(0).track.tag.artist, "Request Artist");
    EXPECT_TRUE(model().row(1).fileName.startsWith(QStringLiteral("02"))) << model().row(1).fileName.toStdString();

    // The close-match dialog over the page; OK with the second line.
    CddbMatch first;
    first.category = "rock";
    first.discId = 1;
    first.title = "One";
    CddbMatch second = first;
    second.discId = 2;
    second.title = "Two";
    auto choice = std::make_shared<std::promise<CddbMatch>>();
    std::future<CddbMatch> chosen = choice->get_future();
    // Queued before the signal is emitted, because the emit below does not return until the dialog
    // is closed. The lambda runs in the dialog's own event loop, waits up to 5 seconds for it to
    // appear and answers it.
    QTimer::singleShot(0, page.get(), [] {
        ASSERT_TRUE(QTest::qWaitFor([] { return runningPageDialog() != nullptr; }, 5000));
        auto *dialog = runningPageDialog();
        ASSERT_NE(dialog, nullptr);
        auto *list = findControl<QListWidget>(dialog, 501);
        list->item(1)->setSelected(true);
        QTest::mouseClick(findControl<QPushButton>(dialog, PageDialog::DID_OK), Qt::LeftButton);
    });
    emit jobs.matchChoiceRequested({first, second}, choice);
    // The answer must be there as soon as the emit returns, so the wait is zero. Asserting it
    // first also keeps get() from blocking for good if no choice was made.
    ASSERT_EQ(chosen.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(chosen.get().discId, 2u);
}

TEST_F(CdPageTest, PlayAndStopGoToTheDrive)
{
    open();
    // Attached after the page is open, so messages from loading it are not counted.
    collectErrors();
    const QString missing = dir.filePath(QStringLiteral("no such disc.cue"));
    control<QComboBox>(cdpage::kDriveBox)->setCurrentText(missing);

    // No record with the cursor: nothing is played, no drive opened.
    click(cdpage::kPlayButton);
    EXPECT_TRUE(errors.isEmpty());

    addTrack(1);
    const int second = addTrack(258); // reaches the drive as 8 bits: track 2
    tracks()->setCurrentRow(second);
    control<QPushButton>(cdpage::kPlayButton)->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("CD-ROM open failed with return code 2 (%1: No such file or "
                                                 "directory). Choose a drive or a disc image (.cue, .toc, .nrg).")
                                      .arg(missing)});

    // A disc image opens but cannot play: stop and play fail as controls.
    errors.clear();
    const QString cue = testimage::writeCueImage(QDir(dir.path()), QStringLiteral("disc"), testimage::threeTrackDisc());
    // The spaces around the path must be dropped before the drive is opened; otherwise the error
    // would be the failed open of above and not the control error expected here.
    control<QComboBox>(cdpage::kDriveBox)->setCurrentText(QStringLiteral("  ") + cue + QStringLiteral(" "));
    click(cdpage::kPlayButton);
    const QString unsupported =
        QStringLiteral("CD-ROM control failed with return code 0x2 (driver operatation not supported)");
    EXPECT_EQ(errors, QStringList{unsupported}) << "one click, one error";

    errors.clear();
    // Stop is given by the button and then by the menu; one error from each shows that both reach
    // the drive.
    control<QPushButton>(cdpage::kStopButton)->click();
    choose(cdpage::kStop);
    EXPECT_EQ(errors, (QStringList{unsupported, unsupported}));
}

TEST_F(CdPageTest, PlayOfTheRecordMenuPlaysThePopupsRecord)
{
    open();
    collectErrors();
    control<QComboBox>(cdpage::kDriveBox)->setCurrentText(dir.filePath(QStringLiteral("gone.cue")));
    // This menu item goes by the record its popup was opened on, not by the cursor as the Play
    // button does.
    choose(cdpage::kPlay); // no popup yet: nothing
    EXPECT_TRUE(errors.isEmpty());

    const int record = addTrack(1);
    page->resize(800, 500);
    page->show();
    // The click below goes to the native window, so the page has to be on screen and laid out
    // before positions are taken from it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    setView(CV_ICON);
    QApplication::processEvents();
    // Mouse events sent to the window need window coordinates, so the centre of the record's text
    // is mapped from the list to the page.
    const QPoint at = tracks()->mapTo(page.get(), tracks()->rowTextRect(record).center());
    QTest::mouseClick(page->windowHandle(), Qt::RightButton, {}, at);
    QApplication::processEvents();
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *play = findMenuItem(menu, cdpage::kPlay);
    ASSERT_NE(play, nullptr);
    // The item is clicked inside the open popup and not triggered directly, so that the popup
    // still knows its record when the action runs.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(play).center());
    QApplication::processEvents();
    EXPECT_EQ(errors, QStringList{QStringLiteral("CD-ROM open failed with return code 2 (%1: No such file or "
                                                 "directory). Choose a drive or a disc image (.cue, .toc, .nrg).")
                                      .arg(dir.filePath(QStringLiteral("gone.cue")))});
}

TEST_F(CdPageTest, EscapeOnThePageDoesNothing)
{
    open();
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    addTrack(1);
    control<QLineEdit>(cdpage::kArtist)->setText(QStringLiteral("kept"));
    // Escape is sent from the list and from a text field, as both can hold the focus. The page
    // must stay open with its row and its text.
    QTest::keyClick(tracks()->currentView(), Qt::Key_Escape);
    QTest::keyClick(control<QLineEdit>(cdpage::kArtist), Qt::Key_Escape);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(tracks()->rowCount(), 1);
    EXPECT_EQ(control<QLineEdit>(cdpage::kArtist)->text(), "kept");
}

TEST_F(CdPageTest, ABitrateChangeRecomputesTheMp3Sizes)
{
    open();
    const int record = addTrack(1);
    const struct {
        std::uint16_t kbps;
        std::uint32_t mp3Size;
    } steps[] = {{128, 960000}, {0, 0}, {64, 480000}}; // 0: "Default"
    // 128 kbit/s are 16000 bytes a second, so the minute takes 960000 bytes; 64 gives half of
    // that. The 0 in between must clear the size and not leave the earlier one.
    for (const auto &step : steps) {
        cdPage()->trackList().setBitrate(step.kbps);
        EXPECT_EQ(model().row(record).track.mp3Size, step.mp3Size) << step.kbps;
    }
}

} // namespace

namespace {

// Stands in for the system's dialogs: answers with answer and keeps what it
// was asked.
struct ChosenPath final : PathChooser {
    // An empty answer stands for Cancel.
    QString answer;
    // Replaced at each call, so it tells about the latest dialog; a folder choice leaves three
    // entries, a file choice four.
    QStringList asked; // kind, title, start, filter
    QString chooseDirectory(QWidget *, const QString &title, const QString &start) override
    {
        asked = {QStringLiteral("folder"), title, start};
        return answer;
    }
    QString chooseFile(QWidget *, const QString &title, const QString &start, const QString &filter) override
    {
        asked = {QStringLiteral("file"), title, start, filter};
        return answer;
    }
};

// The "..." buttons: a disc image becomes the drive, a folder the temporary
// directory; Cancel leaves each as it was.
TEST_F(CdPageTest, TheDiscImageAndTheTemporaryDirectoryArePicked)
{
    open();
    auto chooser = std::make_unique<ChosenPath>();
    // The page takes over the chooser in the call below. This plain pointer lets the test set
    // answers and read questions, and is valid as long as the page keeps the chooser.
    ChosenPath *seen = chooser.get();
    cdPage()->setPathChooser(std::move(chooser));
    const struct {
        int id;
        const char *name;
    } buttons[] = {{cdpage::kChooseDrive, "Choose a disc image"},
                   {cdpage::kChooseTempDir, "Choose the temporary directory"}};
    for (const auto &button : buttons) {
        // The local name hides the fixture's control() inside the loop, which is why findControl
        // is called directly.
        auto *control = findControl<QToolButton>(page.get(), button.id);
        ASSERT_NE(control, nullptr) << button.id;
        EXPECT_EQ(control->text(), "...");
        EXPECT_EQ(control->accessibleName(), button.name);
        EXPECT_FALSE(control->toolTip().isEmpty());
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus) << "reached by Tab";
    }

    const QString image =
        testimage::writeCueImage(QDir(dir.path()), QStringLiteral("picked"), testimage::threeTrackDisc());
    // A device is no image with a folder to start from, so the first dialog is expected to open in
    // the home directory.
    control<QComboBox>(cdpage::kDriveBox)->setEditText(QStringLiteral("/dev/sr0"));
    seen->answer = image;
    control<QToolButton>(cdpage::kChooseDrive)->click();
    EXPECT_EQ(seen->asked,
              QStringList({"file", "Choose a disc image", QDir::homePath(), "Disc images (*.cue *.toc *.nrg *.bin)"}));
    EXPECT_EQ(cdPage()->drive(), image);
    // The next choice starts where the image is.
    seen->answer.clear();
    control<QToolButton>(cdpage::kChooseDrive)->click();
    EXPECT_EQ(seen->asked.value(2), dir.path());
    EXPECT_EQ(cdPage()->drive(), image) << "Cancel keeps the drive";

    seen->answer = dir.path();
    control<QToolButton>(cdpage::kChooseTempDir)->click();
    EXPECT_EQ(seen->asked.value(0), "folder");
    EXPECT_EQ(seen->asked.value(1), "Choose the temporary directory");
    // The folder was chosen without a slash at its end; the page adds one, and the next dialog
    // starts from that form.
    EXPECT_EQ(cdPage()->tempDirectory(), dir.path() + "/");
    seen->answer.clear();
    control<QToolButton>(cdpage::kChooseTempDir)->click();
    EXPECT_EQ(seen->asked.value(2), dir.path() + "/");
    EXPECT_EQ(cdPage()->tempDirectory(), dir.path() + "/");
}

// Each drive keeps its own read offset: the box shows the offset of the drive
// the drive box names and follows it; both come back after a restart.
TEST_F(CdPageTest, TheReadOffsetFollowsTheDrive)
{
    open();
    auto *offset = control<QSpinBox>(cdpage::kReadOffset);
    ASSERT_NE(offset, nullptr);
    // The same limits hold when a profile is read: -5000 is kept there and 5001 is left out.
    EXPECT_EQ(offset->minimum(), -5000);
    EXPECT_EQ(offset->maximum(), 5000);
    EXPECT_FALSE(offset->toolTip().isEmpty());
    EXPECT_EQ(findControl<QLabel>(page.get(), 125)->text(), "Re&ad offset (samples)");
    // The label's Alt+A shortcut moves the focus to its buddy, so it has to be the offset box.
    EXPECT_EQ(findControl<QLabel>(page.get(), 125)->buddy(), offset);
    auto *drive = control<QComboBox>(cdpage::kDriveBox);
    auto *eject = control<QCheckBox>(cdpage::kEjectWhenDone);
    ASSERT_NE(eject, nullptr);
    EXPECT_FALSE(eject->isChecked()) << "off in a new profile";
    EXPECT_FALSE(eject->toolTip().isEmpty());

    // An offset is stored for the drive named at the time, so the drive text has to change before
    // the value. 6 goes to /dev/sr0 and -1164 to /dev/sr1, and naming /dev/sr0 again must bring
    // back 6.
    drive->setEditText(QStringLiteral("/dev/sr0"));
    offset->setValue(6);
    drive->setEditText(QStringLiteral("/dev/sr1"));
    EXPECT_EQ(offset->value(), 0) << "a drive without an offset of its own";
    offset->setValue(-1164);
    EXPECT_EQ(cdPage()->readOffset(), -1164);
    drive->setEditText(QStringLiteral("/dev/sr0"));
    EXPECT_EQ(offset->value(), 6);
    EXPECT_EQ(cdPage()->readOffset(), 6);
    eject->setChecked(true);
    page->page()->save();

    QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
    // One entry for each drive, offset first, sorted by drive name because the offsets are kept in
    // a std::map.
    EXPECT_EQ(ini.value(QStringLiteral("CD/Read offsets")).toStringList(),
              QStringList({"6 /dev/sr0", "-1164 /dev/sr1"}));
    EXPECT_EQ(ini.value(QStringLiteral("CD/EjectWhenDone")).toString(), "true");

    open();
    EXPECT_EQ(cdPage()->drive(), "/dev/sr0");
    EXPECT_EQ(control<QSpinBox>(cdpage::kReadOffset)->value(), 6);
    EXPECT_TRUE(cdPage()->ejectWhenDone());
    control<QComboBox>(cdpage::kDriveBox)->setEditText(QStringLiteral("/dev/sr1"));
    EXPECT_EQ(control<QSpinBox>(cdpage::kReadOffset)->value(), -1164);
}

// The cover shows beside the list once given, small; a click opens it
// larger; empty bytes (or bytes that are no image) hide it.
TEST_F(CdPageTest, TheCoverShowsBesideTheListAndOpensLarger)
{
    open();
    page->resize(700, 500);
    page->show();
    // A child of a hidden window counts as not visible, so without this the first check on the
    // cover would pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    auto *cover = control<QLabel>(cdpage::kCover);
    ASSERT_NE(cover, nullptr);
    EXPECT_FALSE(cover->isVisible()) << "hidden until a cover is given";
    EXPECT_FALSE(cover->accessibleName().isEmpty());

    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    // PNG loses nothing, so the colour can be compared exactly after the picture has been encoded,
    // decoded and scaled.
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    cdPage()->setCover(png);
    ASSERT_TRUE(cover->isVisible());
    // cover() gives the decoded picture in full size, while the label holds a smaller one.
    EXPECT_EQ(cdPage()->cover().size(), QSize(600, 400));
    const QPixmap small = cover->pixmap();
    EXPECT_LT(small.width(), 600);
    // The same integer division as in scaling 600 x 400: a width of 150, for example, needs a
    // height of 100.
    EXPECT_EQ(small.width() * 400 / 600, small.height()) << "the picture keeps its shape";
    EXPECT_EQ(small.toImage().pixelColor(small.width() / 2, small.height() / 2), QColor(200, 30, 40));
    // Beside the list, at its right.
    EXPECT_GE(cover->x(), tracks()->x() + tracks()->width());

    QTest::mouseClick(cover, Qt::LeftButton);
    // The larger view is a child of the page's dialog and is found by its object name.
    QDialog *larger = page->findChild<QDialog *>(QStringLiteral("coverWindow"));
    ASSERT_NE(larger, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(larger));
    const QList<QLabel *> pictures = larger->findChildren<QLabel *>();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_GT(pictures.front()->pixmap().width(), small.width());
    larger->close();

    cdPage()->setCover({});
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(cdPage()->cover().isNull());
    // A valid cover is shown again first, so that the bytes that are no image have something to
    // hide.
    cdPage()->setCover(png);
    cdPage()->setCover(QByteArray("not an image"));
    EXPECT_FALSE(cover->isVisible());
}

} // namespace
