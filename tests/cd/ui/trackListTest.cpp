#include "cd/ui/trackList.h"

#include "cd/discToc.h"
#include "cd/trackRecord.h"
#include "cd/ui/cdPage.h"
#include "cddb/ui/cddbPage.h"
#include "names/discRefresh.h"
#include "names/lookupJobs.h"
#include "names/lookupThread.h"
#include "support/discImage.h"
#include "tools/mp3Bitrate.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/menus.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace tracklist;

// One track of a table of contents, measured as the drive reader does.
TocEntry tocEntry(std::uint16_t track, std::uint32_t frames, bool data = false, std::uint16_t channels = 2)
{
    // Lengths are split into minutes, seconds and frames at 75 frames a second, each part
    // truncated: 14025 frames give 14025 % 75 = 0 frames, 187 % 60 = 7 seconds and 14025 / 4500 =
    // 3 minutes.
    TocEntry entry;
    entry.trackNumber = track;
    entry.length.frame = std::uint8_t(frames % 75);
    entry.length.second = std::uint8_t(frames / 75 % 60);
    entry.length.minute = std::uint8_t(frames / 4500);
    // A frame holds 2352 bytes, so 4500 frames make 10584000. The product is 32 bits wide and
    // wraps above 1826091 frames, about 405 minutes, far beyond the lengths used here.
    entry.size = frames * 2352;
    entry.dataFlag = data ? 1 : 0;
    entry.channels = channels;
    return entry;
}

constexpr std::uint32_t kOneMinute = 4500;        // frames: 44100 * 4 * 60 bytes
constexpr std::uint32_t kThreeOhSeven = 187 * 75; // 3:07

// Builds the table a drive would deliver. First and last track come from the ends of the list, so
// entries must be passed in track order; an empty list gives first 1 and last 0, a range with
// nothing in it.
std::shared_ptr<DiscToc> discOf(std::vector<TocEntry> entries)
{
    auto toc = std::make_shared<DiscToc>();
    toc->firstTrack = std::uint8_t(entries.empty() ? 1 : entries.front().trackNumber);
    toc->lastTrack = std::uint8_t(entries.empty() ? 0 : entries.back().trackNumber);
    // The move has to stay last, because the two lines above still read the entries.
    toc->trackTable = std::move(entries);
    return toc;
}

// Stands in for the worker: the test emits its results.
class ResultJobs final : public LookupJobs {
public:
    // The requests do nothing, so no lookup ever answers by itself and the results a test sees are
    // the ones deliver() emits.
    void requestRefresh(const RefreshRequest &) override {}
    void requestSiteLists(const CddbSettings &) override {}
    void cancel() override {}
};

// A CD page and the CDDB page whose formats it names tracks by, as the
// notebook holds them.
class TrackListTest : public ::testing::Test {
protected:
    // A fatal failure in here skips the test body, so the tests can use list_ without checking it
    // again.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previousDir_ = QDir::currentPath();
        // Entered before the pages are created, so that nothing they look for in the current
        // directory comes from the developer's own.
        QDir::setCurrent(dir_.path());
        // The CDDB page comes first because the CD page is given a callback that reads its
        // settings through cddb_.
        cddb_.reset(createDialog(400));
        (new cddb::CddbPage(*cddb_))->load();
        page_.reset(createDialog(100));
        (new cd::CdPage(*page_, {}, &jobs_, [this] { return cddbSettingsOf(*cddb_); }))->load();
        setBitrate(128); // as the MP3 page tells it when it loads
        page_->resize(900, 500);
        page_->show();
        // The tests measure cell positions and send mouse events to the window, which needs it
        // laid out and on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
        list_ = findControl<ModelList>(page_.get(), cdpage::kTrackList);
        ASSERT_NE(list_, nullptr);
    }

    // Takes things down in the reverse order of their creation; it also runs when SetUp() or the
    // test stopped early.
    void TearDown() override
    {
        // A test that failed while a menu was open leaves it behind; it is closed before the page
        // under it goes away.
        while (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            menu->close();
        QApplication::processEvents();
        // The CD page goes before the CDDB page, since its callback dereferences cddb_.
        page_.reset();
        cddb_.reset();
        // Left before dir_ is destroyed with the fixture, which removes the directory.
        QDir::setCurrent(previousDir_);
    }

    // The result of a refresh asked now: the page's texts and the CDDB
    // page's settings as they stand, the disc and the record found.
    void deliver(std::shared_ptr<const DiscToc> toc, std::optional<DiscInfo> disc = {}, const CddbMatch &match = {})
    {
        const auto text = [this](int id) { return field(id)->text().toStdString(); };
        RefreshResult result;
        // The texts are taken from the fields as they are now, so a test must fill in artist,
        // title, comment and category before it calls deliver().
        result.request.texts = {text(cdpage::kArtist), text(cdpage::kTitle), text(cdpage::kComment),
                                text(cdpage::kCategory)};
        // Likewise a format typed into the CDDB page counts from the next deliver() on.
        result.request.cddb = cddbSettingsOf(*cddb_);
        result.toc = std::move(toc);
        result.disc = std::move(disc);
        result.match = match;
        // The tests read the list right after this without running the event loop, so they rely on
        // the page handling the signal within the emit.
        emit jobs_.refreshFinished(result);
    }

    cd::CdPage *cdPage() const { return qobject_cast<cd::CdPage *>(page_->page()); }
    void setBitrate(std::uint16_t kbps) const { cdPage()->trackList().setBitrate(kbps); }

    // An item of the page's menus chosen.
    void choose(int itemId) const
    {
        // The action belongs to no menu; the page is handed only its id, which tests the command
        // without opening a popup. It lives just for the call.
        QAction item;
        setControlId(&item, itemId);
        cdPage()->menuItem(&item);
    }

    QLineEdit *field(int id) const { return findControl<QLineEdit>(page_.get(), id); }
    QLineEdit *cddbField(int id) const { return findControl<QLineEdit>(cddb_.get(), id); }
    const cd::TrackTableModel &model() const { return cdPage()->trackList().model(); }
    const TrackRecord &track(int index) const { return model().row(index).track; }
    QString name(int index) const { return model().row(index).fileName; }
    // Reads the display text through the list's own model, where track() gives the stored record.
    // The two can differ: a data track's size is stored while its time is shown as N/A.
    QString shown(int index, int column) const { return list_->model()->index(index, column).data().toString(); }
    QIcon icon(int index) const { return list_->iconOf(list_->model()->index(index, kIcon), false); }
    void setView(std::uint32_t attributes) const
    {
        // Starts from the current settings so that only the attributes change, and the last
        // argument names them as the part to apply.
        ContainerInfo info = list_->containerInfo();
        info.attributes = attributes;
        list_->setContainerInfo(info, CMA_FLWINDOWATTR);
        QApplication::processEvents();
    }

    // Opens the editor of a column, types the text and commits it.
    void edit(int index, int column, const QString &text)
    {
        // The assertions in here end only this helper, not the calling test, which then goes on to
        // its own checks.
        ASSERT_TRUE(list_->openEdit(index, column));
        // The list does not hand out its editor; it is found as the widget that took the focus on
        // opening.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        // setText replaces what the cell held, and the field's limit applies to it too: "12345678"
        // put into a year is committed as "1234567".
        editor->setText(text); // keyClicks types ASCII only
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_FALSE(list_->isEditing());
    }

    // Null when no popup is open or the open one is not a menu, so callers assert on it first.
    static QMenu *shownMenu() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

    void rightClick(const QPoint &listPoint)
    {
        // Sent to the window and not to the list widget, because Qt makes the context menu event
        // while dispatching a window's mouse press; a click sent straight to a widget brings none.
        // The point is therefore converted to page coordinates.
        QTest::mouseClick(page_->windowHandle(), Qt::RightButton, {}, list_->mapTo(page_.get(), listPoint));
        QApplication::processEvents();
    }

    QTemporaryDir dir_;
    QString previousDir_;
    // Declared before the dialogs so that it outlives the page that holds a pointer to it.
    ResultJobs jobs_;
    std::unique_ptr<PageDialog> cddb_;
    std::unique_ptr<PageDialog> page_;
    // Found inside page_ and not owned here; it is valid only as long as page_ is.
    ModelList *list_ = nullptr;
};

TEST_F(TrackListTest, ColumnsInTheirOrderWithTheNamePaneSplitAt100)
{
    const char *titles[] = {"Icon",   "Track #", "Type", "Time",  "Size",    "Encoded size", "Title",
                            "Artist", "Album",   "Year", "Genre", "Comment", "Progress"};
    const QAbstractItemModel *columns = list_->model();
    ASSERT_EQ(columns->columnCount(), kColumnCount);
    const auto title = [columns](int c) { return columns->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); };
    EXPECT_EQ(title(kFilename), "Filename");
    EXPECT_EQ(list_->nameColumn(), kFilename);
    // Flags belong to cells, so a row must exist before they can be asked for.
    deliver(discOf({tocEntry(1, kOneMinute)}));
    EXPECT_TRUE(columns->flags(columns->index(0, kFilename)) & Qt::ItemIsEditable);
    // The file name column is left out of the titles, so t advances separately from c and the
    // check holds wherever that column stands.
    for (int c = 0, t = 0; c < kColumnCount; ++c) {
        if (c == kFilename)
            continue;
        EXPECT_EQ(title(c), titles[t++]);
        const bool readOnly = !(columns->flags(columns->index(0, c)) & Qt::ItemIsEditable);
        // The columns ahead of the title are derived from the disc and progress comes from the
        // run, so these must refuse editing; the tags between them must allow it. The file name
        // was checked above.
        EXPECT_EQ(readOnly, c < kTitle || c == kProgress) << c;
    }
    const ContainerInfo info = list_->containerInfo();
    EXPECT_EQ(info.lastLeftField, kFilename);
    EXPECT_EQ(info.splitBar, 100);
    // Masked so that other attribute bits may be set without failing the test.
    EXPECT_EQ(info.attributes & (CV_DETAIL | CA_DETAILSVIEWTITLES), CV_DETAIL | CA_DETAILSVIEWTITLES);
}

// A bitrate as the user's text, the channel count of the audio track, and the MP3 size expected
// for one minute of it.
struct SizeCase {
    const char *bitrate;
    std::uint16_t channels;
    std::uint32_t mp3Size;
};

class TrackListSizes : public TrackListTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TrackListSizes, MinuteOfAudioAndADataTrack)
{
    const SizeCase c = GetParam();
    // Set before the disc arrives, so the sizes checked first are those worked out while the list
    // is built; the change further down tests the recalculation of rows already there.
    setBitrate(bitrateFromText(c.bitrate));
    deliver(discOf({tocEntry(1, kOneMinute, false, c.channels), tocEntry(2, kThreeOhSeven, true)}));
    ASSERT_EQ(list_->rowCount(), 2);

    EXPECT_EQ(track(0).size, 10584000u);
    EXPECT_EQ(track(0).mp3Size, c.mp3Size);
    EXPECT_EQ(track(0).channels, c.channels);
    EXPECT_EQ(shown(0, kType), "Audio");
    EXPECT_EQ(shown(0, kTime), "1:00");
    EXPECT_FALSE(icon(0).isNull());

    // A data track is measured but has no time and no MP3 size.
    EXPECT_EQ(shown(1, kType), "Data");
    EXPECT_EQ(shown(1, kTime), "N/A");
    // The entry was 3:07 long, so zero here shows that the time is dropped for data and not merely
    // hidden behind N/A.
    EXPECT_EQ(track(1).minutes, 0);
    EXPECT_EQ(track(1).seconds, 0);
    // 14025 frames of 2352 bytes, 32986800: the raw size is kept for data tracks.
    EXPECT_EQ(track(1).size, kThreeOhSeven * 2352);
    EXPECT_EQ(track(1).mp3Size, 0u);
    EXPECT_FALSE(icon(1).isNull());
    // Icons have no comparison of their own, so their rendered images are compared.
    EXPECT_NE(icon(0).pixmap(16).toImage(), icon(1).pixmap(16).toImage()) << "the data track's icon is its own";

    // Another bitrate: the audio track follows, the data track stays at 0.
    setBitrate(320);
    // 320 kbit/s is 40000 bytes a second, 2400000 for the minute with 2 channels; with 4 channels
    // the size halves to 1200000. The "Default" case starts from 0 and must reach the full size as
    // well.
    EXPECT_EQ(track(0).mp3Size, 2400000u * 2 / c.channels);
    EXPECT_EQ(track(1).mp3Size, 0u);
}

// 128 kbit/s is 16000 bytes a second, or 960000 for 60 seconds. Twice the channels and half the
// bitrate both lead to 480000 by different ways, and "64 kbit" also checks that a unit after the
// number is accepted.
INSTANTIATE_TEST_SUITE_P(Bitrates, TrackListSizes,
                         ::testing::Values(SizeCase{"Default", 2, 0}, SizeCase{"128", 2, 960000},
                                           SizeCase{"128", 4, 480000}, SizeCase{"64 kbit", 2, 480000}));

TEST_F(TrackListTest, DefaultBitrateZeroesEverySize)
{
    // Built at the 128 set by SetUp(), so there is a size to lose; a list that began at 0 would
    // prove nothing.
    deliver(discOf({tocEntry(1, kOneMinute), tocEntry(2, kOneMinute, true)}));
    ASSERT_EQ(track(0).mp3Size, 960000u);
    setBitrate(0); // "Default"
    EXPECT_EQ(track(0).mp3Size, 0u);
    EXPECT_EQ(track(1).mp3Size, 0u);
}

// The run's word on each track, in the details view's last column: kept by
// track number, so a rebuilt list still shows it, until it is cleared.
TEST_F(TrackListTest, ProgressColumnShowsTheRunsTextPerTrack)
{
    deliver(discOf({tocEntry(1, kOneMinute), tocEntry(2, kOneMinute), tocEntry(3, kOneMinute)}));
    cd::TrackList &tracks = cdPage()->trackList();
    // The cells are read through the right pane's model, because that is what the details view
    // paints; one check further down goes through the list's model to see that both agree.
    QTableView *right = list_->rightPane();
    const auto cell = [right](int row) { return right->model()->index(row, kProgress).data().toString(); };
    EXPECT_EQ(cell(0), "");

    // setProgress takes the track number, not the row: 2 lands in row 1.
    tracks.setProgress(2, QStringLiteral("Grabbing 42%"));
    tracks.setProgress(3, QStringLiteral("done"));
    EXPECT_EQ(cell(0), "");
    EXPECT_EQ(cell(1), "Grabbing 42%");
    EXPECT_EQ(cell(2), "done");
    EXPECT_EQ(shown(1, kProgress), "Grabbing 42%");

    // An empty text clears one track and leaves the others alone, as the "done" of track 3 after
    // the next disc shows.
    tracks.setProgress(2, QString());
    EXPECT_EQ(cell(1), "");
    deliver(discOf({tocEntry(1, kOneMinute), tocEntry(2, kOneMinute), tocEntry(3, kOneMinute)}));
    EXPECT_EQ(cell(2), "done");
    tracks.clearProgress();
    EXPECT_EQ(cell(2), "");
}

// A progress line redraws its track's row and only it, also on a disc read
// again (a rebuilt list).
TEST_F(TrackListTest, ProgressLineRedrawsTheRowOfItsTrack)
{
    deliver(discOf({tocEntry(1, kOneMinute), tocEntry(2, kOneMinute), tocEntry(3, kOneMinute)}));
    cd::TrackList &tracks = cdPage()->trackList();
    QTableView *right = list_->rightPane();
    std::vector<int> redrawn;
    const auto watch = [&redrawn, right] {
        // Looks up the pane's model at each call, so that it is connected afresh after the list
        // has been rebuilt.
        return QObject::connect(right->model(), &QAbstractItemModel::dataChanged,
                                [&redrawn](const QModelIndex &from, const QModelIndex &to) {
                                    // The range is spread into single rows, so one signal spanning
                                    // rows 0 to 2 would record 0, 1, 2 and fail against {2}; a row
                                    // reported twice fails too.
                                    for (int row = from.row(); row <= to.row(); ++row)
                                        redrawn.push_back(row);
                                });
    };
    QMetaObject::Connection connection = watch();
    tracks.setProgress(3, QStringLiteral("Grabbing 1%"));
    EXPECT_EQ(redrawn, std::vector<int>{2});

    // Disconnected while the disc is replaced, so that signals from the rebuild are not taken for
    // redraws by a progress line.
    QObject::disconnect(connection);
    deliver(discOf({tocEntry(1, kOneMinute), tocEntry(2, kOneMinute)}));
    connection = watch();
    redrawn.clear();
    tracks.setProgress(3, QStringLiteral("done")); // no such track now
    EXPECT_TRUE(redrawn.empty());
    tracks.setProgress(2, QStringLiteral("done"));
    EXPECT_EQ(redrawn, std::vector<int>{1});
    QObject::disconnect(connection);
}

TEST_F(TrackListTest, DiscFromCddbNamesAndTagsTheTracks)
{
    // Must be gone afterwards: a record that was found replaces the comment even when its own is
    // empty.
    field(cdpage::kComment)->setText(QStringLiteral("typed before"));
    DiscInfo disc;
    disc.artist = "The Band";
    disc.title = "The Record";
    disc.tracks[0].title = "Song: One?";
    disc.tracks[0].extendedData = "first words";
    // 100 characters are more than the 79 an editor accepts; the limit applies to editing, not to
    // what a record delivers.
    disc.tracks[2].title = std::string(100, 'x'); // longer than an editor takes: kept whole
    CddbMatch match;
    match.category = "rock";
    match.title = "The Band / The Record";
    match.discId = 0x1234;
    deliver(discOf({tocEntry(1, kOneMinute), tocEntry(2, kOneMinute), tocEntry(3, kOneMinute)}), disc, match);

    ASSERT_EQ(list_->rowCount(), 3);
    EXPECT_EQ(field(cdpage::kArtist)->text(), "The Band");
    EXPECT_EQ(field(cdpage::kTitle)->text(), "The Record");
    EXPECT_EQ(field(cdpage::kComment)->text(), ""); // the record had no EXTD
    EXPECT_EQ(field(cdpage::kCategory)->text(), "rock");

    EXPECT_EQ(track(0).tag.title, "Song: One?");
    EXPECT_EQ(track(0).tag.artist, "The Band");
    EXPECT_EQ(track(0).tag.album, "The Record");
    EXPECT_EQ(track(0).tag.comment, "first words");
    // The genre is the category of the match, since the disc record sets none here.
    EXPECT_EQ(track(0).tag.genre, "rock");
    EXPECT_TRUE(track(0).tag.year.empty());
    // A track without a title in the record stays untitled; nothing is filled in for it.
    EXPECT_TRUE(track(1).tag.title.empty());
    EXPECT_EQ(track(2).tag.title, std::string(100, 'x'));
    EXPECT_EQ(shown(0, kTitle), "Song: One?");

    // The file name format of the CDDB page, made safe.
    EXPECT_EQ(name(0), "01-Song; One!");
    EXPECT_EQ(name(1), "02-");
    EXPECT_EQ(name(2), QStringLiteral("03-") + QString(100, QLatin1Char('x')));
}

TEST_F(TrackListTest, WithoutCddbTheFallbackFormatNamesFromThePageFields)
{
    field(cdpage::kArtist)->setText(QStringLiteral("Artist"));
    field(cdpage::kComment)->setText(QStringLiteral("Note"));
    field(cdpage::kCategory)->setText(QStringLiteral("jazz"));
    // Here %l gives the CD title, %k the track number in two digits, %a the artist, %C the comment
    // and %g the category. With the title "Live", "%a - %l %k (%C, %g)" becomes "Artist - Live 01
    // (Note, jazz)". An empty title just leaves its place empty, as in "_01".
    const struct {
        const char *cdTitle;
        const char *fallback;
        const char *expected;
    } cases[] = {
        {"Best Of", "%l_%k", "Best Of_01"},
        {"", "%l_%k", "_01"},
        {"Live", "%a - %l %k (%C, %g)", "Artist - Live 01 (Note, jazz)"},
        // an empty format makes no empty name: the default fallback does
        {"Live", "", "Live_01"},
    };
    for (const auto &c : cases) {
        field(cdpage::kTitle)->setText(QString::fromUtf8(c.cdTitle));
        cddbField(cddbpage::kFallbackFormat)->setText(QString::fromUtf8(c.fallback));
        // Each round delivers again over the list of the round before, so the rows must be
        // replaced and not added to, which the count of 2 checks.
        deliver(discOf({tocEntry(1, kOneMinute), tocEntry(2, kOneMinute)}));
        ASSERT_EQ(list_->rowCount(), 2) << c.fallback;
        EXPECT_EQ(name(0), c.expected) << c.fallback;
        EXPECT_EQ(track(0).tag.album, c.cdTitle);
        EXPECT_EQ(track(0).tag.artist, "Artist");
        EXPECT_EQ(track(0).tag.comment, "Note");
        EXPECT_EQ(track(0).tag.genre, "jazz");
        EXPECT_TRUE(track(0).tag.title.empty());
    }
}

TEST_F(TrackListTest, NoTableOfContentsLeavesTheListAsItWas)
{
    deliver(discOf({tocEntry(1, kOneMinute), tocEntry(2, kOneMinute)}));
    const QString first = name(0);
    // Selected so that a list rebuilt with the same names would still be noticed by its lost
    // selection.
    list_->setRowSelected(1, true);
    DiscInfo disc;
    disc.artist = "Nobody";
    // A disc record alone is not enough: without a table of contents its artist must not reach the
    // page either.
    deliver(nullptr, disc);
    EXPECT_EQ(list_->rowCount(), 2);
    EXPECT_EQ(name(0), first);
    EXPECT_EQ(list_->selectedRows(), std::vector<int>{1});
    EXPECT_NE(field(cdpage::kArtist)->text(), "Nobody");
}

struct EditCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    int column;
    const char *text;
    const char *fileName; // after the edit
    const char *year;     // after the edit
};

class TrackListEdit : public TrackListTest, public ::testing::WithParamInterface<EditCase> {};

// Built by the fallback format, renamed by the primary one after a tag edit.
TEST_P(TrackListEdit, EditsAreCheckedAndRenameTheTrack)
{
    const EditCase c = GetParam();
    field(cdpage::kTitle)->setText(QStringLiteral("Album"));
    // The year stands ahead of the title, which stays empty here, so a year edit shows directly in
    // the name: track 2 with 1234567 becomes "02-1234567".
    cddbField(cddbpage::kFormat)->setText(QStringLiteral("%k-%y%t"));
    deliver(discOf({tocEntry(1, kOneMinute), tocEntry(2, kOneMinute)}));
    // Without a CDDB record the fallback format names the tracks, which makes the later change to
    // the primary format visible.
    ASSERT_EQ(name(1), "Album_02");

    edit(1, c.column, QString::fromUtf8(c.text));
    EXPECT_EQ(name(1), QString::fromUtf8(c.fileName));
    // The file name cases expect an empty year, so typing a name must not touch the tags.
    EXPECT_EQ(track(1).tag.year, c.year);
    EXPECT_EQ(name(0), "Album_01"); // the other track keeps its name
}

INSTANTIATE_TEST_SUITE_P(Edits, TrackListEdit,
                         ::testing::Values(EditCase{"YearOfSevenRenames", kYear, "1234567", "02-1234567", "1234567"},
                                           EditCase{"YearOfEightCutToSeven", kYear, "12345678", "02-1234567",
                                                    "1234567"},
                                           EditCase{"FileNameMapped", kFilename, "a:b?c", "a;b!c", ""},
                                           EditCase{"FileNameWithSlash", kFilename, "AC/DC", "AC-DC", ""},
                                           // Never hidden, never empty: the format names an emptied one.
                                           EditCase{"FileNameLeadingDot", kFilename, ".hidden", "_hidden", ""},
                                           EditCase{"FileNameEmptied", kFilename, "", "02-", ""},
                                           EditCase{"FileNameOfBlanks", kFilename, "   ", "02-", ""}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(TrackListTest, TagEditsAreLimitedToTheirBuffers)
{
    cddbField(cddbpage::kFormat)->setText(QStringLiteral("%k %t"));
    deliver(discOf({tocEntry(1, kOneMinute)}));
    // 79 is the longest title accepted; the next edit goes one beyond it.
    const QString fits(79, QLatin1Char('t'));
    edit(0, kTitle, fits);
    EXPECT_EQ(track(0).tag.title, fits.toStdString());
    EXPECT_EQ(name(0), QStringLiteral("01 ") + fits);

    edit(0, kTitle, fits + QLatin1Char('u')); // 80 characters: the editor keeps 79
    EXPECT_EQ(track(0).tag.title, fits.toStdString());
    // What reaches the model past an editor is still refused.
    QAbstractItemModel *cells = list_->model();
    // Written straight to the model, past the editor. Too long a text is turned down here as a
    // whole, where the editor cuts it, and the old title stays.
    EXPECT_FALSE(cells->setData(cells->index(0, kTitle), QString(80, QLatin1Char('v'))));
    EXPECT_FALSE(cells->setData(cells->index(0, kYear), QStringLiteral("12345678")));
    EXPECT_EQ(track(0).tag.title, fits.toStdString());

    edit(0, kComment, QStringLiteral("Grüße"));
    EXPECT_EQ(track(0).tag.comment, "Grüße");
    edit(0, kGenre, QStringLiteral("Pop"));
    EXPECT_EQ(track(0).tag.genre, "Pop");
}

TEST_F(TrackListTest, TheEditorTakesNoMoreThanTheFieldHolds)
{
    cddbField(cddbpage::kFormat)->setText(QStringLiteral("%k %t"));
    deliver(discOf({tocEntry(1, kOneMinute)}));
    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value; each caller
    // therefore checks the pointer itself.
    const auto open = [this](int column) {
        EXPECT_TRUE(list_->openEdit(0, column));
        return qobject_cast<QLineEdit *>(QApplication::focusWidget());
    };
    // Sends each character as the text of a key event without a key code, since keyClicks handles
    // ASCII only.
    const auto type = [](QLineEdit *editor, const QString &text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    const auto commit = [](QLineEdit *editor) {
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    };

    // 100 characters typed: the title keeps the first 79.
    QLineEdit *editor = open(kTitle);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QString(100, QLatin1Char('t')));
    EXPECT_EQ(editor->text(), QString(79, QLatin1Char('t')));
    commit(editor);
    EXPECT_EQ(track(0).tag.title, std::string(79, 't'));
    EXPECT_EQ(name(0), QStringLiteral("01 ") + QString(79, QLatin1Char('t')));

    // Typed into the middle of a full field: nothing goes in, nothing at the end is lost.
    editor = open(kTitle);
    ASSERT_NE(editor, nullptr);
    // Home also drops any selection; with text selected, typing would replace it instead of trying
    // to insert.
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClicks(editor, QStringLiteral("uu"));
    EXPECT_EQ(editor->text(), QString(79, QLatin1Char('t')));
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();

    // Limits count bytes of UTF-8 and never take half a character: 77 bytes
    // and a two-byte character fit, a third byte does not, "ä" after it not.
    editor = open(kArtist);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QString(77, QLatin1Char('a')));
    // 77 bytes and the first "ä" make 79. The second "ä" would make 81 and the "b" 80, so both are
    // refused.
    type(editor, QStringLiteral("\u00e4\u00e4b"));
    EXPECT_EQ(editor->text(), QString(77, QLatin1Char('a')) + QStringLiteral("\u00e4"));
    commit(editor);
    EXPECT_EQ(track(0).tag.artist, std::string(77, 'a') + "\u00e4");

    // A paste is cut to what fits, on a whole character.
    editor = open(kComment);
    ASSERT_NE(editor, nullptr);
    // 26 characters are 78 bytes and a 27th would make 81. One byte stays unused, because a
    // character is never split.
    editor->insert(QString(30, QChar(0x6771))); // three bytes each: 26 fit
    EXPECT_EQ(editor->text(), QString(26, QChar(0x6771)));
    commit(editor);
    EXPECT_EQ(QString::fromStdString(track(0).tag.comment), QString(26, QChar(0x6771)));

    // The year holds 7.
    editor = open(kYear);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("123456789"));
    commit(editor);
    EXPECT_EQ(track(0).tag.year, "1234567");

    // The file name has no such limit.
    editor = open(kFilename);
    ASSERT_NE(editor, nullptr);
    // The cell already holds the name built from the format; it is selected so that the typing
    // replaces it.
    editor->selectAll();
    QTest::keyClicks(editor, QString(100, QLatin1Char('f')));
    commit(editor);
    EXPECT_EQ(name(0), QString(100, QLatin1Char('f')));
}

TEST_F(TrackListTest, DoubleClickOrAltClickEditsTheCellUnderThePointer)
{
    deliver(discOf({tocEntry(1, kOneMinute), tocEntry(2, kOneMinute)}));
    QTableView *pane = list_->rightPane();
    QTableView *tree = pane;
    // Scrolled before the rectangle is taken: it is in viewport coordinates, so one measured
    // earlier would point to the wrong place, and a column out of view could not be hit.
    tree->scrollTo(pane->model()->index(1, kYear));
    const QPoint year = pane->visualRect(pane->model()->index(1, kYear)).center();
    QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, year);
    ASSERT_TRUE(list_->isEditing());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("1999"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(track(1).tag.year, "1999");

    // A read-only cell opens nothing.
    tree->scrollTo(pane->model()->index(0, kSize));
    QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, pane->visualRect(pane->model()->index(0, kSize)).center());
    EXPECT_FALSE(list_->isEditing());

    tree->scrollTo(pane->model()->index(0, kTitle));
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::AltModifier,
                      pane->visualRect(pane->model()->index(0, kTitle)).center());
    EXPECT_TRUE(list_->isEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(list_->isEditing());
}

TEST_F(TrackListTest, HandNamedFileGivesWayToATagEdit)
{
    deliver(discOf({tocEntry(1, kOneMinute)}));
    edit(0, kFilename, QStringLiteral("my own name"));
    EXPECT_EQ(name(0), "my own name");
    // The artist is not part of the name's format, yet editing it rebuilds the name and discards
    // the one typed by hand.
    edit(0, kArtist, QStringLiteral("Someone"));
    EXPECT_EQ(name(0), "01-"); // "%k-%t" with no title
    EXPECT_EQ(track(0).tag.artist, "Someone");
}

TEST_F(TrackListTest, PopupsOfRecordAndBackground)
{
    deliver(discOf({tocEntry(1, kOneMinute), tocEntry(2, kOneMinute)}));
    // In the icon view there is free space beside the two records, which the background menu
    // needs.
    setView(CV_ICON);

    rightClick(list_->rowTextRect(1).center());
    QMenu *menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(controlId(menu), kRecordMenu);
    EXPECT_NE(findMenuItem(menu, cdpage::kPlay), nullptr);
    EXPECT_NE(findMenuItem(menu, cdpage::kStop), nullptr);
    // The record is marked as the menu's source only while the menu is open; Escape must take the
    // mark away again.
    EXPECT_TRUE(list_->isRowSource(1));
    QTest::keyClick(menu, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(list_->isRowSource(1));

    // The background menu: choosing "Mini icons" flips the view and its mark.
    for (const bool expected : {true, false}) {
        // A point near the lower right corner, clear of both records; on a record the other menu
        // would open.
        rightClick(QPoint(list_->width() - 20, list_->height() - 20));
        menu = shownMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(controlId(menu), kBackgroundMenu);
        EXPECT_TRUE(list_->hasListSource());
        QAction *mini = findMenuItem(menu, 706);
        ASSERT_NE(mini, nullptr);
        // The mark shows the state before the choice: unchecked in the first round, which turns
        // the mini icons on, and checked in the second, which turns them off.
        EXPECT_EQ(mini->isChecked(), !expected);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(mini).center());
        QApplication::processEvents();
        EXPECT_EQ((list_->viewAttributes() & CV_MINI) != 0, expected);
        EXPECT_FALSE(list_->hasListSource());
    }

    // Shift+F10 opens the record menu for the first selected record.
    list_->setRowSelected(0, true);
    // Sent to the view that is showing now, as it would have the keyboard. No pointer position is
    // involved, so the selection decides which record the menu is for.
    QTest::keyClick(list_->currentView(), Qt::Key_F10, Qt::ShiftModifier);
    menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(controlId(menu), kRecordMenu);
    menu->close();
}

TEST_F(TrackListTest, ViewCommandsReachTheList)
{
    deliver(discOf({tocEntry(1, kOneMinute), tocEntry(2, kOneMinute), tocEntry(3, kOneMinute)}));
    choose(710);
    EXPECT_EQ(list_->rowCount(), 3);
    EXPECT_EQ(list_->selectedRows(), (std::vector<int>{0, 1, 2}));
    choose(711);
    EXPECT_TRUE(list_->selectedRows().empty());
    choose(704);
    // The mask covers the other view types as well, so equality shows that the old view was
    // switched off and not just the new one added.
    EXPECT_EQ(list_->viewAttributes() & (CV_NAME | CV_DETAIL | CV_ICON), CV_NAME);
    choose(705);
    EXPECT_EQ(list_->viewAttributes() & (CV_NAME | CV_DETAIL | CA_DETAILSVIEWTITLES), CV_DETAIL | CA_DETAILSVIEWTITLES);
}

// An enhanced CD: Select all takes the audio tracks only, from the menu and
// from the key the menu shows; Ctrl+\ deselects everything.
TEST_F(TrackListTest, SelectAllLeavesDataTracksOut)
{
    // Rows 0 and 1 are audio and row 2 is data, so a plain select-all would show up as an extra 2.
    deliver(discOf({tocEntry(1, kOneMinute), tocEntry(2, kOneMinute), tocEntry(3, kOneMinute, true)}));
    const auto selected = [this] { return list_->selectedRows(); };
    choose(710);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1}));
    choose(711);
    EXPECT_TRUE(selected().empty());

    QWidget *view = list_->currentView();
    view->setFocus();
    // The shortcut must pass the same filter as the menu command, and not the view's own
    // select-all.
    QTest::keyClick(view, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1}));
    QTest::keyClick(view, Qt::Key_Backslash, Qt::ControlModifier);
    EXPECT_TRUE(selected().empty());
    // A data track the user picks himself stays selected.
    list_->setRowSelected(2, true);
    EXPECT_EQ(selected(), (std::vector<int>{2}));
}

// Tracks are no files yet: nothing is dragged out of the track list.
TEST_F(TrackListTest, TracksAreNotDraggedOut)
{
    deliver(discOf({tocEntry(1, kOneMinute)}));
    // Covers the icon view and both panes of the details view, as each has a drag setting of its
    // own, whichever is showing.
    for (QAbstractItemView *view :
         std::initializer_list<QAbstractItemView *>{list_->itemsView(), list_->leftPane(), list_->rightPane()})
        EXPECT_FALSE(view->dragEnabled());
}

TEST_F(TrackListTest, ClosingThePageEmptiesTheList)
{
    deliver(discOf({tocEntry(1, kOneMinute)}));
    // Only save() is called and the dialog stays alive, so the list can still be asked for its
    // rows.
    page_->page()->save();
    EXPECT_EQ(list_->rowCount(), 0);
}

} // namespace
