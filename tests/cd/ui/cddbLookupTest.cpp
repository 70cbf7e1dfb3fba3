/*
 * Tests the lookup of a disc's names on CDDB servers at three depths: through the dialog pages and
 * a Refresh, through the worker or the bare lookup function, and through the choice of servers and
 * the splitting of the e-mail address. The lookup tests write a small disc image, start local test
 * servers with chosen records or misbehaviour, run the lookup, and compare the commands the
 * servers received, the error and status lines, and the resulting tags. A disc id worked out by
 * hand joins the two sides: records are stored under it, so a lookup finds them as exact matches
 * just when it computes the same id from the image.
 */
#include "cddb/cddbLookup.h"
#include "refreshPages.h"

#include "cd/cdDrive.h"
#include "cd/discToc.h"
#include "cd/trackRecord.h"
#include "cd/ui/cdPage.h"
#include "cddb/cddbConnection.h"
#include "cddb/discId.h"
#include "cddb/serverLoop.h"
#include "cddb/ui/cddbPage.h"
#include "cddb/ui/fuzzyMatch.h"
#include "core/cancelToken.h"
#include "core/report.h"
#include "names/discRefresh.h"
#include "names/lookupThread.h"
#include "support/cddbServers.h"
#include "support/discImage.h"
#include "tags/id3.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/menus.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace cddb;

using namespace cddbtest;

// The CDDB id of testimage::threeTrackDisc(), worked by hand: the tracks of
// 160, 75 and 4,655 frames start at frames 150, 310 and 385 (the 2 s lead-in
// included), that is at seconds 2, 4 and 5, whose digit sums add up to 11
// (0x0b); the lead-out at frame 5,040 is second 67, so the disc lasts 67 - 2
// = 65 s (0x0041); 3 tracks.
constexpr std::uint32_t kThreeTrackDiscId = 0x0b004103;

// The whole road: the two pages, the real worker, a disc image the test
// writes, and Refresh.
class CddbLookupTest : public RefreshPagesTest {
protected:
    // Prepares the disc and then the pages, so that a test has only to start its servers and enter
    // them. The fatal checks keep the controls from being filled in for an image that could not be
    // written or read.
    void SetUp() override
    {
        // Has to come first: the directory and the two pages used below are inherited members, not
        // members of this class.
        RefreshPagesTest::SetUp();
        disc_.image = testimage::writeCueImage(QDir(dir_.path()), QStringLiteral("disc"), testimage::threeTrackDisc());
        ASSERT_FALSE(disc_.image.isEmpty());
        ASSERT_TRUE(readDisc(disc_.toc, disc_.image.toStdString()));
        // Taken from the constant instead of being computed from the table of contents. A mistake
        // in the lookup's own calculation would otherwise appear on both sides and go unnoticed.
        disc_.id = kThreeTrackDiscId;
        // Eight digits with leading zeros: the id becomes "0b004103". Without the padding it would
        // be "b004103", which is not the form the commands and the record keys use.
        disc_.idText = QString::asprintf("%08x", disc_.id);
        // The drive box takes the path of the image as free text, so Refresh reads the written
        // file and needs no real drive.
        findControl<QComboBox>(page_.get(), cdpage::kDriveBox)->setEditText(disc_.image);
        findControl<QCheckBox>(page_.get(), cdpage::kUseCddb)->setChecked(true);
        // Artist and category differ on purpose from what the servers' records give ("Lookup
        // Artist", "rock"). A tag therefore shows whether it came from a record or fell back to
        // the page.
        findControl<QLineEdit>(page_.get(), cdpage::kArtist)->setText(QStringLiteral("Page Artist"));
        findControl<QLineEdit>(page_.get(), cdpage::kCategory)->setText(QStringLiteral("Page Genre"));
    }

    // The servers of a list box in order; selected gives the indexes to
    // select.
    void setServers(int listId, const QStringList &entries, const std::vector<int> &selected)
    {
        // Clearing the list also drops the selection of an earlier call, so a test can call this
        // again for its next case. The indexes must lie within entries, because item() gives null
        // for a row that does not exist and the result is used unchecked.
        auto *list = findControl<QListWidget>(cddb_.get(), listId);
        list->clear();
        list->addItems(entries);
        for (const int index : selected)
            list->item(index)->setSelected(true);
    }
    void setServers(const QStringList &entries, const std::vector<int> &selected)
    {
        // The short form fills the list for the plain CDDB protocol; tests of HTTP name the list
        // themselves.
        setServers(cddbpage::kServers, entries, selected);
    }
    // The disc stored under its own id in category.
    std::pair<QString, QString> stored(const QString &category, const QStringList &tracks = kSongs,
                                       const QString &title = QStringLiteral("Lookup Artist / Lookup Album")) const
    {
        // A pair of key and record text as the test servers take it, for example "rock/0b004103"
        // for the category rock. Storing the same disc in two categories makes a server report two
        // exact matches.
        return {category + QLatin1Char('/') + disc_.idText, disc_.record(title, tracks)};
    }
    QString readCommand(const QString &category) const
    {
        // The command that fetches a record, for example "cddb read rock 0b004103". Comparing with
        // it shows both that a record was read and from which category.
        return QStringLiteral("cddb read %1 %2").arg(category, disc_.idText);
    }

    void check(int id, bool on) { findControl<QCheckBox>(cddb_.get(), id)->setChecked(on); }
    void setText(int id, const QString &text) { findControl<QLineEdit>(cddb_.get(), id)->setText(text); }

    // The titles in row order, one entry for a row even when its title is empty, so the result can
    // be compared with a whole list of songs.
    QStringList tagTitles() const
    {
        QStringList titles;
        for (int i = 0; i < list_->rowCount(); ++i)
            titles << QString::fromStdString(trackModel().row(i).track.tag.title);
        return titles;
    }
    // For reading at once after a refresh; the next refresh fills the rows anew, so the reference
    // should not be kept across one.
    const TagBlock &tag(int index) const { return trackModel().row(index).track.tag; }

    // The disc as both sides see it: the image and its table of contents for the lookup, the id
    // and its text for the servers' records and the expected commands.
    TestDisc disc_;
};

// Lines up one server for each way to fail before the one that succeeds, so a single refresh shows
// the order, the messages and that the lookup goes on after each failure.
TEST_F(CddbLookupTest, ServersAreTriedInTurnUntilOneDeliversTheRecord)
{
    CddbServer notListed; // not selected: never asked
    CddbServer busy;      // refuses with its banner
    CddbServer noMatch;
    CddbServer good;
    // It holds the matching record, so if the unselected server were asked by mistake it would
    // deliver, and the later servers would never be reached.
    ASSERT_TRUE(notListed.start({stored("rock")}));
    ASSERT_TRUE(busy.start({}, {"--banner", "433 No connections allowed: system load too high"}));
    ASSERT_TRUE(noMatch.start({}));
    ASSERT_TRUE(good.start({stored("rock")}));
    const QString refused = refusingEntry();
    // The selection leaves out index 1, the unlisted server. The other four are expected in list
    // order: refused, busy, without a match, good.
    setServers({refused, notListed.entry(), busy.entry(), noMatch.entry(), good.entry()}, {0, 2, 3, 4});
    setText(cddbpage::kEmail, QStringLiteral("someone@example.org"));

    refresh();

    // A single exact match is taken without asking the user.
    EXPECT_EQ(dialogs_, 0);
    ASSERT_EQ(list_->rowCount(), 3);
    EXPECT_EQ(tagTitles(), kSongs);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tag(i).artist, "Lookup Artist");
        EXPECT_EQ(tag(i).album, "Lookup Album");
        EXPECT_EQ(tag(i).genre, "rock");
    }
    EXPECT_EQ(pageField(cdpage::kArtist), "Lookup Artist");
    EXPECT_EQ(pageField(cdpage::kTitle), "Lookup Album");
    EXPECT_EQ(pageField(cdpage::kComment), "from the server");
    EXPECT_EQ(pageField(cdpage::kCategory), "rock");

    EXPECT_TRUE(notListed.commands().isEmpty());
    EXPECT_TRUE(busy.commands().isEmpty()); // left after its banner
    const QStringList asked = good.commands();
    // A complete talk is four commands: the protocol level, the hello, the query and the read. The
    // size is checked first because the indexing below needs all four.
    ASSERT_EQ(asked.size(), 4) << asked.join('|').toStdString();
    EXPECT_EQ(asked[0], "proto 6");
    EXPECT_EQ(asked[1], "cddb hello someone example.org QUENDRIL 1.11");
    // The 3 is the number of tracks. Only the start of the query is compared; what follows it is
    // left open here.
    EXPECT_TRUE(asked[2].startsWith("cddb query " + disc_.idText + " 3 ")) << asked[2].toStdString();
    EXPECT_EQ(asked[3], readCommand("rock"));
    // value() gives an empty string if the server received fewer commands, so a missing query
    // fails the comparison instead of reading past the list.
    EXPECT_EQ(noMatch.commands().value(2), asked[2]); // the same query, answered with no match

    // Each failure is told once by the part that met it, and so is a server
    // without the disc. The server that delivers clears them from the error
    // line.
    ASSERT_EQ(errors_.size(), 4) << errors_.join('|').toStdString();
    EXPECT_EQ(errors_[0], "Socket Error: Connection refused by " + refused + ".") << errors_[0].toStdString();
    // The number 433 of the banner is not part of the message. The text is trimmed because white
    // space around it does not matter to this test.
    EXPECT_EQ(errors_[1].trimmed(), "CDDB Error: No connections allowed: system load too high");
    EXPECT_EQ(errors_[2], "CDDB: No match found on " + noMatch.entry() + ".");
    EXPECT_EQ(errors_[3], QString());
    EXPECT_TRUE(statuses_.contains("Contacting: " + refused));
    EXPECT_TRUE(statuses_.contains("Requesting CD information from " + good.entry()));
    // The status line ends saying which server named the disc.
    EXPECT_EQ(statuses_.value(statuses_.size() - 1), "Names from CDDB server " + good.entry());
}

// With two exact matches the lookup cannot decide alone, so the dialog opens and the picked match
// determines which record is read.
TEST_F(CddbLookupTest, SeveralMatchesLetTheUserPickOneInTheDialog)
{
    // The disc's id in two categories: several exact matches.
    CddbServer server;
    ASSERT_TRUE(
        server.start({stored("blues", kLiveSongs, "Lookup Artist / Lookup Album (Live)"), stored("rock", kSongs)}));
    setServers({server.entry()}, {0});
    QStringList offered;
    // The helper notes the offered titles and picks index 1. The offer has blues at 0 and rock at
    // 1, so the second entry leads to the read of rock; picking the first would leave open whether
    // the choice was followed at all.
    refresh(choose(offered, 1));
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(offered, QStringList({"Lookup Artist / Lookup Album (Live)", "Lookup Artist / Lookup Album"}));
    // Without an e-mail address the hello still has its two fields.
    EXPECT_EQ(server.commands().value(1), "cddb hello anonymous localhost QUENDRIL 1.11");
    EXPECT_EQ(server.commands().value(3), readCommand("rock"));
    EXPECT_EQ(tagTitles(), kSongs);
    EXPECT_EQ(tag(0).genre, "rock");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

TEST_F(CddbLookupTest, TheRecordsEscapesReachTheDialogTheTagsAndTheNamesDecoded)
{
    // xmcd values escape a line break, a tab and a backslash.
    const QString escaped = disc_.record(QStringLiteral("Evil \"Artist\" / Album: Part\\nTwo"),
                                         {QStringLiteral("Line\\nBreak\\tTab"), QStringLiteral("Back\\\\slash"),
                                          QStringLiteral("Keep \\q")}) +
                            QStringLiteral("EXTT0=First\\nSecond\n");
    // Two records again, because the dialog opens only when there is something to choose, and its
    // text is one of the places where the decoding has to show.
    CddbServer server;
    ASSERT_TRUE(server.start({{"blues/" + disc_.idText, escaped}, stored("rock")}));
    setServers({server.entry()}, {0});
    // Album and title go into the file name, so the decoded values are also seen there.
    setText(cddbpage::kFormat, QStringLiteral("%l - %t"));
    QStringList offered;
    refresh(choose(offered, 0));
    // The category does not appear in the offer, and the escaped line break in the album shows as
    // a space, so the entry stays on one line.
    EXPECT_EQ(offered, QStringList({"Evil \"Artist\" / Album: Part Two", "Lookup Artist / Lookup Album"}));
    // A line break and a tab become spaces in a title, and the doubled backslash becomes a single
    // one. \q is no known escape and stays as it is, backslash included.
    EXPECT_EQ(tagTitles(), QStringList({"Line Break Tab", "Back\\slash", "Keep \\q"}));
    EXPECT_EQ(tag(0).artist, "Evil \"Artist\"");
    // The record's title is divided at " / ": the part before it is the artist, the part after it
    // the album.
    EXPECT_EQ(tag(0).album, "Album: Part Two");
    // Unlike a title, a comment may have several lines, so here the decoded line break is kept.
    EXPECT_EQ(tag(0).comment, "First\nSecond");
    EXPECT_EQ(trackModel().row(0).fileName, "Album; Part Two - Line Break Tab"); // ":" has its stand-in
    EXPECT_EQ(pageField(cdpage::kTitle), "Album: Part Two");
}

// Declining the offer of one server must not end the lookup: the next server is asked, and its
// exact match is read without a second dialog.
TEST_F(CddbLookupTest, ACancelledChoiceGoesOnWithTheNextServer)
{
    // Another disc of the same shape: an inexact match only.
    CddbServer inexact;
    CddbServer exact;
    // The record lies under the id 12345678 rather than the disc's own, which is what makes it a
    // close match that needs the user's consent.
    ASSERT_TRUE(inexact.start({{"misc/12345678", disc_.record("Someone Else / Another Album", kSongs, 0x12345678)}}));
    ASSERT_TRUE(exact.start({stored("rock")}));
    setServers({inexact.entry(), exact.entry()}, {0, 1});
    QStringList offered;
    // The index -1 stands for closing the dialog without a choice.
    refresh(choose(offered, -1));
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(offered, QStringList{"Someone Else / Another Album"});
    EXPECT_EQ(inexact.commands().size(), 3); // no read after the cancelled choice
    EXPECT_EQ(exact.commands().value(3), readCommand("rock"));
    EXPECT_EQ(tagTitles(), kSongs);
}

// Three ways to end without a record. In each one the disc must still get its three rows, filled
// from the page's artist and genre.
TEST_F(CddbLookupTest, WithoutARecordTheTracksComeFromThePageFields)
{
    CddbServer noMatch;
    CddbServer inexact;
    ASSERT_TRUE(noMatch.start({}));
    ASSERT_TRUE(inexact.start({{"misc/12345678", disc_.record("Someone Else / Another Album", kSongs, 0x12345678)}}));
    const QString noMatchText = "CDDB: No match found on " + noMatch.entry() + ".";
    const struct {
        const char *how;
        QStringList servers;
        std::vector<int> selected;
        bool tryAll;
        int dialogs;
        int questionsToNoMatch; // proto, hello and query each time it is asked
        QStringList errors;     // a cancelled choice is the user's and says nothing
    } cases[] = {
        {"no server selected", {noMatch.entry()}, {}, false, 0, 0, {}},
        {"no server has the disc", {noMatch.entry(), inexact.entry()}, {0, 1}, false, 1, 3, {noMatchText}},
        // After a server without the disc, an entry without host opens
        // nothing: the last server is not asked again.
        {"an entry without host", {noMatch.entry(), QStringLiteral(":8880")}, {}, true, 0, 3, {noMatchText}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        setServers(c.servers, c.selected);
        check(cddbpage::kTryAll, c.tryAll);
        statuses_.clear();
        errors_.clear();
        // The servers live through the whole loop and their commands add up, so the count before
        // the refresh is subtracted: the second case takes it from 0 to 3 and the third from 3 to
        // 6.
        const qsizetype asked = noMatch.commands().size();
        refresh(); // the fuzzy-match dialog is cancelled
        // The count belongs to one refresh: the third case expects 0 after the second had 1.
        EXPECT_EQ(dialogs_, c.dialogs);
        EXPECT_EQ(noMatch.commands().size() - asked, c.questionsToNoMatch);
        ASSERT_EQ(list_->rowCount(), 3);
        // The page has no fields for track titles in this fallback, so they stay empty while
        // artist and genre are filled.
        EXPECT_EQ(tagTitles(), QStringList({"", "", ""}));
        EXPECT_EQ(tag(0).artist, "Page Artist");
        EXPECT_EQ(tag(0).genre, "Page Genre");
        EXPECT_EQ(errors_, c.errors);
        // An empty last status means that no server is named as the source. value() also gives an
        // empty string if there was no status line at all.
        EXPECT_EQ(statuses_.value(statuses_.size() - 1), QString());
        EXPECT_FALSE(last_.disc.has_value());
    }
}

// Cancelling has to stop the wait for a server that says nothing and skip the servers after it,
// yet the refresh still finishes and fills the list from the page fields.
TEST_F(CddbLookupTest, CancelDuringASlowServerEndsTheLookupAndTheReplyStillComes)
{
    SilentServer slow;
    CddbServer next;
    ASSERT_TRUE(slow.start());
    ASSERT_TRUE(next.start({stored("rock")}));
    setServers({slow.entry(), next.entry()}, {0, 1});
    // Cancel while the lookup waits for the banner, as the Cancel button does.
    const QString waiting = "Looking at CDDB Server Banner at " + slow.entry();
    // The timer fires within the event loop that runs while refresh() waits, so the cancel comes
    // from the main thread in the middle of the lookup.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (statuses_.contains(waiting)) {
            worker_->cancel();
            // Stopping the timer makes the cancel happen once and leaves a mark: a timer still
            // active after the refresh means the waiting status was never seen.
            poll.stop();
        }
    });
    poll.start(20);
    refresh();
    EXPECT_FALSE(poll.isActive()) << "the lookup ended before it could be cancelled";
    EXPECT_TRUE(next.commands().isEmpty());
    // A cancel is the user's own wish and is not reported as an error; only the last status line
    // mentions it.
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
    ASSERT_EQ(list_->rowCount(), 3);
    EXPECT_EQ(tag(0).artist, "Page Artist");
    EXPECT_FALSE(last_.disc.has_value());
    EXPECT_EQ(statuses_.value(statuses_.size() - 1), "Lookup cancelled.");
}

// First a direct request to the script's address, then the same lookup through a proxy. The test
// server plays both parts, and the form of the request line tells them apart.
TEST_F(CddbLookupTest, HttpServersThroughTheirScriptAndThroughAProxy)
{
    CddbServer http;
    ASSERT_TRUE(http.start({stored("rock")}, {"--http"}));
    check(cddbpage::kUseHttp, true);
    setServers(cddbpage::kServers, {QStringLiteral("127.0.0.1:1")}, {0}); // the other list is not used
    setText(cddbpage::kEmail, QStringLiteral("me@here"));

    // The bare server address has no script path.
    setServers(cddbpage::kHttpServers, {http.url(""), http.url("/~cddb/cddb.cgi")}, {0, 1});
    refresh();
    // The address without a path is refused as invalid before any talk, and the empty entry is the
    // clearing of that message by the server that delivers.
    EXPECT_EQ(errors_, QStringList({"Invalid URL: " + http.url(""), QString()}));
    EXPECT_TRUE(statuses_.contains("Contacting: " + http.url("/~cddb/cddb.cgi")));
    EXPECT_EQ(tagTitles(), kSongs);
    // Blanks are written as "+", and the address me@here has become the two words "me+here" of the
    // hello. Hello and level travel with the request itself, as there is no lasting session to
    // carry them.
    const QString read = "cddb+read+rock+" + disc_.idText + "&hello=me+here+QUENDRIL+1.11&proto=6";
    EXPECT_EQ(http.commands().filter("GET /~cddb/cddb.cgi?cmd=" + read).size(), 1)
        << http.commands().join('|').toStdString();

    // Through the proxy: the CDDB server's host is never looked up here.
    errors_.clear();
    // The texts of the first half must go, since the "Contacting" line and the empty error list
    // are checked again below.
    statuses_.clear();
    // The test server now stands in as the proxy, which is why the status names its address
    // instead of that of the CDDB server.
    setText(cddbpage::kProxy, http.url(""));
    setServers(cddbpage::kHttpServers, {QStringLiteral("http://cddb.example:8080/~cddb/cddb.cgi")}, {0});
    // Empties the list, so the titles compared below can only have come from the second refresh
    // and not from the first.
    trackModel().setRows({});
    refresh();
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
    EXPECT_TRUE(statuses_.contains("Contacting: " + http.url(""))) << statuses_.join('|').toStdString();
    EXPECT_EQ(tagTitles(), kSongs);
    // A proxy is sent the full address in the request line. The first half's commands are still in
    // the list, but they begin with "GET /" and do not match this text.
    EXPECT_EQ(http.commands().filter("GET http://cddb.example:8080/~cddb/cddb.cgi?cmd=" + read).size(), 1);
}

// The same record is delivered by a server with and without the higher protocol levels. What the
// lower level cannot carry has to have a defined result in the tags, the file name and the genre
// number.
TEST_F(CddbLookupTest, TitlesYearAndGenreComeAsTheLevelAllows)
{
    // UTF-8 at level 6; DYEAR and DGENRE from level 5. The category misc
    // is no ID3v1 genre, the record's DGENRE Pop is (13).
    const QString record = disc_.record(QStringLiteral("\u6771\u4eac\u4e8b\u5909 / \u5927\u4eba"),
                                        {QStringLiteral("\u9b54\u5973"), "Two", "Three"}) +
                           QStringLiteral("DYEAR=2001\nDGENRE=Pop\n");
    const struct {
        const char *how;
        QStringList options;
        QString artist;
        QString firstName;
        const char *year;
        const char *genre;
        int genreNumber;
    } cases[] = {
        {"a server of level 6",
         {},
         QStringLiteral("\u6771\u4eac\u4e8b\u5909"),
         QStringLiteral("2001 \u9b54\u5973"),
         "2001",
         "Pop",
         13},
        // Characters the level cannot carry arrive as "?", which a file name
        // cannot hold.
        {"a server of level 4", {"--max-level", "4"}, QStringLiteral("????"), QStringLiteral(" !!"), "", "misc", 255},
    };
    setText(cddbpage::kFormat, QStringLiteral("%y %t"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // The highest level is an option given at the start, so each case needs a server of its
        // own.
        CddbServer server;
        ASSERT_TRUE(server.start({{"misc/" + disc_.idText, record}}, c.options));
        setServers({server.entry()}, {0});
        refresh();
        ASSERT_EQ(list_->rowCount(), 3);
        EXPECT_EQ(QString::fromUtf8(tag(0).artist.c_str()), c.artist);
        EXPECT_EQ(tag(0).year, c.year);
        EXPECT_EQ(tag(0).genre, c.genre);
        // The number is looked up from the tag's genre text: Pop gives 13, and misc, which is no
        // ID3v1 genre, gives 255.
        EXPECT_EQ(id3GenreNumber(tag(0).genre), c.genreNumber);
        EXPECT_EQ(trackModel().row(0).fileName, c.firstName);
        // The page's category field shows where the record was found, so it stays "misc" even when
        // the tag takes Pop from the record.
        EXPECT_EQ(pageField(cdpage::kCategory), "misc");
    }
}

// A server that never answers keeps the job running long enough to look at the buttons and the
// menu, and the cancel then lets them come back.
TEST_F(CddbLookupTest, RefreshAndUpdateWaitWhileAJobRuns)
{
    SilentServer slow;
    ASSERT_TRUE(slow.start());
    setServers({slow.entry()}, {0});
    auto *refreshButton = findControl<QPushButton>(page_.get(), cdpage::kRefreshButton);
    auto *update = findControl<QPushButton>(cddb_.get(), cddbpage::kUpdate);
    EXPECT_TRUE(refreshButton->isEnabled());
    EXPECT_TRUE(update->isEnabled());
    const QString waiting = "Looking at CDDB Server Banner at " + slow.entry();
    bool seen = false;
    // Starts as true so that the check after the refresh fails if the menu was never looked at.
    bool menuItemEnabled = true;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // This timer is not stopped, so seen keeps later ticks from repeating the checks and the
        // cancel. Before the banner status appears it is too early to say that the job is running.
        if (!statuses_.contains(waiting) || seen)
            return;
        seen = true;
        EXPECT_FALSE(refreshButton->isEnabled());
        EXPECT_FALSE(update->isEnabled());
        // The list's menu, built as it opens, offers no Refresh either.
        auto *cdPage = qobject_cast<cd::CdPage *>(page_->page());
        QMenu *menu = cdPage->trackList().popup().loadMenu(700, page_.get());
        menuItemEnabled = findMenuItem(menu, cdpage::kRefresh)->isEnabled();
        // The menu was built just for this look and is never shown, so it is deleted once the
        // state of its item has been read.
        delete menu;
        // Must come last in this block: the controls are to be checked while the job still runs,
        // and the silent server would otherwise hold it for its whole time limit.
        worker_->cancel();
    });
    poll.start(20);
    refresh();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(menuItemEnabled);
    // The buttons need not be back at the moment refresh() returns, so the event loop gets up to 5
    // s to bring them back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return refreshButton->isEnabled(); }, 5000));
    EXPECT_TRUE(update->isEnabled());
}

// Cancelling while the dialog is open must close it from the outside, without the user's answer,
// and end the lookup instead of counting as a declined match.
TEST_F(CddbLookupTest, CancelClosesAnOpenMatchDialog)
{
    CddbServer inexact;
    ASSERT_TRUE(inexact.start({{"misc/12345678", disc_.record("Someone Else / Another Album", kSongs, 0x12345678)}}));
    setServers({inexact.entry()}, {0});
    // Becomes true only if the queued call below still finds the dialog. The dialog is the
    // receiver of that call, so if it is destroyed first, Qt drops the call and the flag stays
    // false.
    bool leftOpen = false;
    refresh([&](PageDialog &dialog) {
        worker_->cancel();
        // Still open once Cancel is through: noted, then closed here so the
        // test goes on.
        QMetaObject::invokeMethod(
            &dialog,
            [&] {
                leftOpen = true;
                dialog.dismiss(PageDialog::DID_CANCEL);
            },
            Qt::QueuedConnection);
    });
    EXPECT_EQ(dialogs_, 1);
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(runningMatchDialog(), nullptr);
    EXPECT_EQ(inexact.commands().size(), 3); // no read
    EXPECT_EQ(statuses_.value(statuses_.size() - 1), "Lookup cancelled.");
}

// The lookup as a function of the disc and the settings, on this thread.
class LookupFunctionTest : public ::testing::Test {
protected:
    // Like the setup of the page tests, but without pages: the lines that would appear there are
    // collected directly from the report functions.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        image_ = testimage::writeCueImage(QDir(dir_.path()), QStringLiteral("disc"), testimage::threeTrackDisc());
        ASSERT_TRUE(readDisc(disc_.toc, image_.toStdString()));
        disc_.id = kThreeTrackDiscId;
        disc_.idText = QString::asprintf("%08x", disc_.id);
        // An error is kept from behind its first ". " on, so whatever stands before that does not
        // enter the comparisons. Later separators in the text stay, and an empty text, which
        // clears the error line, stays empty.
        report::attachLines([this](const QString &text) { statuses_ << text; },
                            [this](const QString &text) { errors_ << text.section(QStringLiteral(". "), 1); });
    }
    // The attached functions hold a pointer to this fixture, so they have to be removed before it
    // is destroyed.
    void TearDown() override { report::detachLines(); }

    std::pair<QString, QString> stored(const QString &category, const QStringList &tracks = kSongs,
                                       const QString &title = QStringLiteral("Lookup Artist / Lookup Album")) const
    {
        return {category + QLatin1Char('/') + disc_.idText, disc_.record(title, tracks)};
    }

    static CddbSettings settingsFor(const QStringList &servers)
    {
        // The entries keep the order of the argument and have their flag set, so the tests can
        // rely on the servers being asked in that order.
        CddbSettings settings;
        settings.useMusicBrainz = false; // the CDDB servers alone
        for (const QString &entry : servers)
            settings.servers.push_back({entry.toStdString(), true});
        return settings;
    }

    // A refresh of the test's disc with a lookup on servers.
    RefreshRequest refreshOn(const QStringList &servers) const
    {
        // The request carries the drive, the switch and the settings itself, so the worker can do
        // the job without a page to read them from.
        RefreshRequest request;
        request.driveText = image_.toStdString();
        request.useCddb = true;
        request.cddb = settingsFor(servers);
        return request;
    }

    // Asks worker for the refresh and waits for its result.
    static RefreshResult refreshThrough(LookupThread &worker, const RefreshRequest &request)
    {
        // Declared before receiver and so destroyed after it: once receiver is gone the connection
        // is cut, and no late signal can write to a result that no longer exists.
        std::optional<RefreshResult> result;
        QObject receiver;
        QObject::connect(&worker, &LookupThread::refreshFinished, &receiver,
                         [&result](const RefreshResult &finished) { result = finished; });
        // The connection is made before the request, so even a very quick job cannot finish
        // unheard.
        worker.requestRefresh(request);
        // The wait runs the event loop, which is what delivers the worker's signals to this
        // thread. After 20 s the test is marked as failed, and an empty result is returned so that
        // the caller still gets a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000)) << "no result";
        return result.value_or(RefreshResult{});
    }

    // Owns the directory of the disc image and removes it when the fixture goes, so the image is
    // there for the whole test.
    QTemporaryDir dir_;
    QString image_;
    TestDisc disc_;
    QStringList statuses_;
    QStringList errors_;
    // Handed to the direct lookups, and through it another thread can cancel them. It is expected
    // to be empty again when a lookup has ended.
    CancelToken token_;
};

// The worker's side of the choice: a request signal and a promise.
TEST_F(LookupFunctionTest, TheWorkerWaitsForThePromisedChoice)
{
    CddbServer server;
    ASSERT_TRUE(
        server.start({stored("blues", kLiveSongs, "Lookup Artist / Lookup Album (Live)"), stored("rock", kSongs)}));
    LookupThread worker;
    ASSERT_TRUE(worker.start());
    // Stands in for the page. As the context of the connection it makes the function below run on
    // the main thread, although the signal comes from the worker.
    QObject page;
    QStringList offered;
    bool onMainThread = false;
    QObject::connect(&worker, &LookupThread::matchChoiceRequested, &page,
                     [&](const std::vector<CddbMatch> &matches, const MatchPromise &choice) {
                         onMainThread = QThread::currentThread() == page.thread();
                         for (const CddbMatch &match : matches)
                             offered << QString::fromUtf8(match.title.c_str());
                         // Index 1 is the record in rock. The worker does not go on until this
                         // promise is kept; the result then shows that the choice came back to it
                         // across the threads.
                         fulfilChoice(*choice, matches.at(1));
                     });
    const RefreshResult result = refreshThrough(worker, refreshOn({server.entry()}));
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(offered, QStringList({"Lookup Artist / Lookup Album (Live)", "Lookup Artist / Lookup Album"}));
    ASSERT_NE(result.toc, nullptr);
    ASSERT_TRUE(result.disc.has_value());
    EXPECT_EQ(result.disc->tracks[0].title, "First Song");
    EXPECT_EQ(result.match.category, "rock");
}

TEST_F(LookupFunctionTest, CancelEndsTheWaitForTheChoiceAndTheLookup)
{
    CddbServer inexact;
    CddbServer exact;
    ASSERT_TRUE(inexact.start({{"misc/12345678", disc_.record("Someone Else / Another Album", kSongs, 0x12345678)}}));
    ASSERT_TRUE(exact.start({stored("rock")}));
    LookupThread worker;
    ASSERT_TRUE(worker.start());
    QObject page;
    // Holds on to the promise after the slot has returned, so it can still be fulfilled once the
    // worker has stopped waiting.
    MatchPromise kept;
    QObject::connect(&worker, &LookupThread::matchChoiceRequested, &page,
                     [&](const std::vector<CddbMatch> &, const MatchPromise &choice) {
                         kept = choice; // the user has not chosen yet
                         // The choice is left open, so the cancel alone can end the worker's wait.
                         // The next server holds the exact record, but after a cancel it must not
                         // be asked.
                         worker.cancel();
                     });
    const RefreshResult result = refreshThrough(worker, refreshOn({inexact.entry(), exact.entry()}));
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(result.disc.has_value());
    EXPECT_EQ(inexact.commands().size(), 3); // no read
    EXPECT_TRUE(exact.commands().isEmpty());
    // The dialog closing afterwards changes nothing.
    CddbMatch late;
    // With an id set this is a real choice and not the empty match that stands for none.
    late.discId = 0x12345678;
    fulfilChoice(*kept, late);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

// If nobody can answer, the worker must not wait for ever: the unanswered choice counts as
// declined, and the second server delivers the disc. A worker that kept waiting would run into the
// time limit of refreshThrough().
TEST_F(LookupFunctionTest, AChoiceNobodyTakesUpCountsAsNone)
{
    CddbServer inexact;
    CddbServer exact;
    ASSERT_TRUE(inexact.start({{"misc/12345678", disc_.record("Someone Else / Another Album", kSongs, 0x12345678)}}));
    ASSERT_TRUE(exact.start({stored("rock")}));
    for (const bool pageWasThere : {false, true}) {
        SCOPED_TRACE(pageWasThere ? "the page is gone" : "nobody listens");
        LookupThread worker;
        ASSERT_TRUE(worker.start());
        if (pageWasThere) {
            auto page = std::make_unique<QObject>();
            // Destroying the context object cuts the connection, so this function must never run;
            // the worker finds itself without a listener although there was one before.
            QObject::connect(&worker, &LookupThread::matchChoiceRequested, page.get(),
                             [](const std::vector<CddbMatch> &, const MatchPromise &) { ADD_FAILURE(); });
            page.reset();
        }
        const RefreshResult result = refreshThrough(worker, refreshOn({inexact.entry(), exact.entry()}));
        ASSERT_TRUE(result.disc.has_value()); // the next server had it
        EXPECT_EQ(result.match.category, "rock");
    }
}

// Calls the lookup directly with servers before and after the good one. The last one also has the
// record, so only the order decides that it stays unasked.
TEST_F(LookupFunctionTest, TheFirstServerWithTheRecordDeliversItAndTheSlotIsEmptyAfterwards)
{
    CddbServer noMatch;
    CddbServer good;
    CddbServer after;
    ASSERT_TRUE(noMatch.start({}));
    ASSERT_TRUE(good.start({stored("rock")}));
    ASSERT_TRUE(after.start({stored("rock")}));
    CddbSettings settings = settingsFor({noMatch.entry(), good.entry(), after.entry()});
    settings.email = "someone@example.org";
    int asked = 0;
    // The chooser counts its calls and would decline; with one exact match on the good server it
    // is not needed.
    const LookupResult result = lookupOnServers(disc_.toc, settings, token_, [&asked](const std::vector<CddbMatch> &) {
        ++asked;
        return CddbMatch{};
    });
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(result.disc.has_value());
    EXPECT_EQ(result.disc->artist, "Lookup Artist");
    EXPECT_EQ(result.disc->title, "Lookup Album");
    EXPECT_EQ(result.disc->tracks[1].title, "Second Song");
    EXPECT_EQ(result.match.category, "rock");
    // The returned match names the record by category and id, here the disc's own id because the
    // match was exact.
    EXPECT_EQ(result.match.discId, disc_.id);
    EXPECT_EQ(good.commands().value(1), "cddb hello someone example.org QUENDRIL 1.11");
    EXPECT_TRUE(after.commands().isEmpty());
    EXPECT_TRUE(token_.empty());
    // The server without the disc says so; the one that has it clears that.
    EXPECT_EQ(errors_, QStringList({"CDDB: No match found on " + noMatch.entry() + ".", QString()}));
    // The function leaves the status line empty. The closing line with the server's name, which a
    // whole refresh shows, is not among its texts.
    EXPECT_EQ(statuses_.value(statuses_.size() - 1), QString());
}

// The chooser is an ordinary function here, so both outcomes can be tried without a dialog or a
// second thread.
TEST_F(LookupFunctionTest, TheChooserGetsTheCloseMatchesAndItsPickIsRead)
{
    CddbServer server;
    ASSERT_TRUE(
        server.start({stored("blues", kLiveSongs, "Lookup Artist / Lookup Album (Live)"), stored("rock", kSongs)}));
    const CddbSettings settings = settingsFor({server.entry()});
    const struct {
        const char *how;
        int pick; // -1: none
        bool delivered;
    } cases[] = {{"the second", 1, true}, {"none", -1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        QStringList offered;
        const LookupResult result =
            lookupOnServers(disc_.toc, settings, token_, [&](const std::vector<CddbMatch> &matches) {
                for (const CddbMatch &match : matches)
                    offered << QString::fromUtf8(match.title.c_str());
                // An empty match is the way to say that none was chosen; the result then has
                // neither a disc nor a category.
                return c.pick < 0 ? CddbMatch{} : matches.at(std::size_t(c.pick));
            });
        EXPECT_EQ(offered, QStringList({"Lookup Artist / Lookup Album (Live)", "Lookup Artist / Lookup Album"}));
        EXPECT_EQ(result.disc.has_value(), c.delivered);
        EXPECT_EQ(result.match.category, c.delivered ? "rock" : "");
        if (c.delivered) {
            // The server serves both cases and its commands add up, so the last one is looked at
            // only in the case that reads a record.
            EXPECT_EQ(server.commands().last(), QStringLiteral("cddb read rock %1").arg(disc_.idText));
        }
    }
}

TEST_F(LookupFunctionTest, CancelEndsTheLookupAtTheServerItWaitsFor)
{
    SilentServer slow;
    CddbServer next;
    ASSERT_TRUE(slow.start());
    ASSERT_TRUE(next.start({stored("rock")}));
    const CddbSettings settings = settingsFor({slow.entry(), next.entry()});
    // Set after the result has been written and polled from the main thread, which can so go on
    // running its event loop instead of blocking in join().
    std::atomic<bool> done{false};
    LookupResult result;
    // The lookup needs a thread of its own because the main thread has to watch the status lines
    // and call cancel() meanwhile. It gets no chooser, since no match list is expected.
    std::thread lookup([&] {
        result = lookupOnServers(disc_.toc, settings, token_, {});
        done = true;
    });
    const QString waiting = "Looking at CDDB Server Banner at " + slow.entry();
    const bool reached = QTest::qWaitFor([&] { return statuses_.contains(waiting); }, 10000);
    EXPECT_TRUE(reached);
    // The return value tells that there was something to cancel, which holds as long as the lookup
    // waits for the banner.
    EXPECT_TRUE(token_.cancel());
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    // The result belongs to the other thread until it has been joined, so it is read only
    // afterwards.
    lookup.join();
    EXPECT_FALSE(result.disc.has_value());
    EXPECT_TRUE(next.commands().isEmpty());
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
    EXPECT_TRUE(token_.empty());
}

// Query and read are two requests. If the connection does not outlast the first response, the
// second needs a new one, and that must not appear as an error.
TEST_F(LookupFunctionTest, HttpLookupsWhereTheConnectionEndsAfterEachResponse)
{
    Tinyproxy proxy;
    ASSERT_TRUE(proxy.start());
    const struct {
        const char *how;
        QStringList options;
        bool viaProxy;
    } cases[] = {
        {"through tinyproxy", {"--http"}, true},
        {"a server that closes after each response", {"--http", "--http-close"}, false},
        {"an HTTP/1.0 server", {"--http", "--http10"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        CddbServer server;
        ASSERT_TRUE(server.start({stored("rock")}, c.options));
        CddbSettings settings;
        settings.useHttp = true;
        settings.httpServers = {{server.url("/~cddb/cddb.cgi").toStdString(), true}};
        // The other two cases keep the default of no proxy and talk to the server directly.
        if (c.viaProxy)
            settings.proxy = proxy.url();
        errors_.clear();
        const LookupResult result = lookupOnServers(disc_.toc, settings, token_, {});
        ASSERT_TRUE(result.disc.has_value()) << errors_.join('|').toStdString();
        EXPECT_EQ(result.disc->tracks[2].title, "Third Song");
        EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
        // Two requests, no "proto" among them: the level goes with each.
        const QStringList asked = server.commands();
        // The talk over HTTP is shorter than the four commands of the plain protocol: hello and
        // level are parameters of both requests.
        ASSERT_EQ(asked.size(), 2) << asked.join('|').toStdString();
        // The start of the request is left open, and so is what follows the track count; only the
        // query with the id and the 3 tracks is looked for.
        EXPECT_TRUE(asked[0].contains("?cmd=cddb+query+" + disc_.idText + "+3+")) << asked[0].toStdString();
        EXPECT_TRUE(asked[1].endsWith("?cmd=cddb+read+rock+" + disc_.idText +
                                      "&hello=anonymous+localhost+QUENDRIL+1.11&proto=6"))
            << asked[1].toStdString();
    }
}

TEST_F(LookupFunctionTest, AServerThatSaysNothingTimesOutAndTheNextIsAsked)
{
    // Pins the defaults of the settings and of the connection to the same 30 s, because the cases
    // below replace the value and would not notice a change.
    EXPECT_EQ(CddbSettings{}.stepTimeout, std::chrono::seconds(30));
    EXPECT_EQ(TcpConnection{}.stepTimeout, std::chrono::seconds(30));
    const struct {
        const char *how;
        QStringList options;
        bool http;
    } cases[] = {{"directly", {"--silent"}, false}, {"over HTTP", {"--http", "--silent"}, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        CddbServer silent;
        CddbServer good;
        ASSERT_TRUE(silent.start({}, c.options));
        ASSERT_TRUE(good.start({stored("rock")}, c.http ? QStringList{"--http"} : QStringList{}));
        const QString silentEntry = c.http ? silent.url("/~cddb/cddb.cgi") : silent.entry();
        const QString goodEntry = c.http ? good.url("/~cddb/cddb.cgi") : good.entry();
        CddbSettings settings;
        settings.useHttp = c.http;
        (c.http ? settings.httpServers : settings.servers) = {{silentEntry.toStdString(), true},
                                                              {goodEntry.toStdString(), true}};
        // One second instead of 30 keeps the test short. The limit also appears in the expected
        // message, "within 1 s".
        settings.stepTimeout = std::chrono::seconds(1);
        errors_.clear();
        // A steady clock is used because a change of the system time would falsify the measured
        // duration.
        const auto start = std::chrono::steady_clock::now();
        const LookupResult result = lookupOnServers(disc_.toc, settings, token_, {});
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(result.disc.has_value());
        // The silent server was given its second, and not much more.
        EXPECT_GE(took, std::chrono::seconds(1));
        // Leaves 1.5 s beyond the silent server's limit for the whole talk with the good server,
        // and would notice if the limit were spent twice.
        EXPECT_LT(took, std::chrono::milliseconds(2500));
        // Told, then cleared when the next server delivered.
        EXPECT_EQ(errors_, QStringList({"CDDB Error: " + silentEntry + " did not answer within 1 s.", QString()}));
    }
}

// A greeting that never ends, as fast as the lookup reads it: the line's
// bound ends it long before the step's 30 s, and the next server is asked.
TEST_F(LookupFunctionTest, AnEndlessLineIsAnErrorNamingItsServer)
{
    CddbServer endless;
    CddbServer good;
    ASSERT_TRUE(endless.start({}, {"--endless-greeting"}));
    ASSERT_TRUE(good.start({stored("rock")}));
    CddbSettings settings;
    settings.servers = {{endless.entry().toStdString(), true}, {good.entry().toStdString(), true}};
    errors_.clear();
    const LookupResult result = lookupOnServers(disc_.toc, settings, token_, {});
    ASSERT_TRUE(result.disc.has_value());
    // The bound is 1048576 bytes, that is 1024 * 1024 or 1 MiB. The message names the server, and
    // the empty entry is its clearing by the next one.
    EXPECT_EQ(errors_,
              QStringList({"CDDB Error: " + endless.entry() + " sent a line longer than 1048576 bytes.", QString()}));
}

// Two servers send more than is reasonable, one in its match list and one in its record. The
// lookup has to cut off or give up and still reach the third.
TEST_F(LookupFunctionTest, HostileRepliesAreBounded)
{
    CddbServer manyMatches;
    CddbServer endlessRecord;
    CddbServer good;
    ASSERT_TRUE(manyMatches.start({}, {"--many-matches", "1500"}));
    ASSERT_TRUE(endlessRecord.start({stored("rock")}, {"--endless-record"}));
    ASSERT_TRUE(good.start({stored("rock")}));
    const CddbSettings settings = settingsFor({manyMatches.entry(), endlessRecord.entry(), good.entry()});
    std::size_t offered = 0;
    const LookupResult result =
        lookupOnServers(disc_.toc, settings, token_, [&](const std::vector<CddbMatch> &matches) {
            // Only the first server offers a list; the other two have the disc under its own id,
            // so the count is not overwritten.
            offered = matches.size();
            return CddbMatch{};
        });
    // Of the 1500 matches sent, 1000 are offered. The shortened list is no error, which is why the
    // error lines below begin with the record that grew too large.
    EXPECT_EQ(offered, 1000u);
    ASSERT_TRUE(result.disc.has_value());
    EXPECT_EQ(result.disc->artist, "Lookup Artist");
    EXPECT_EQ(errors_, QStringList({"CDDB Error: Record larger than 1 MiB", QString()}));
}

// The match list never ends, so the cancel arrives while it is still being read. The matches
// received by then must not be turned into a question to the user.
TEST_F(LookupFunctionTest, CancelWhileTheMatchListArrivesAsksNobody)
{
    CddbServer endless;
    ASSERT_TRUE(endless.start({}, {"--endless-matches"}));
    LookupThread worker;
    ASSERT_TRUE(worker.start());
    QObject page;
    int asked = 0;
    QObject::connect(&worker, &LookupThread::matchChoiceRequested, &page,
                     [&asked](const std::vector<CddbMatch> &, const MatchPromise &) { ++asked; });
    // This status belongs to the query, a later step than the banner, so the cancel does not come
    // before the lookup has got that far.
    const QString reading = "Looking for CD information on " + endless.entry();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (statuses_.contains(reading)) {
            worker.cancel();
            poll.stop();
        }
    });
    poll.start(20);
    const RefreshResult result = refreshThrough(worker, refreshOn({endless.entry()}));
    // A stopped timer proves that the status was seen and the cancel sent; without it the checks
    // below could pass for another reason.
    EXPECT_FALSE(poll.isActive());
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(result.disc.has_value());
    EXPECT_EQ(statuses_.value(statuses_.size() - 1), "Lookup cancelled.");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

TEST_F(LookupFunctionTest, TheTraceOptionReachesTheJobs)
{
    CddbServer server;
    ASSERT_TRUE(server.start({stored("rock")}));
    for (const bool trace : {false, true}) {
        SCOPED_TRACE(trace ? "traced" : "quiet");
        LookupThread worker(trace);
        ASSERT_TRUE(worker.start());
        // The capture applies to the standard output of the whole process, so it surrounds just
        // the refresh and is ended before the checks that may print.
        testing::internal::CaptureStdout();
        const RefreshResult result = refreshThrough(worker, refreshOn({server.entry()}));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(result.disc.has_value());
        // The command "proto 6" is part of the plain talk and serves as the sign: it must be in
        // the output with the option and missing without it.
        EXPECT_EQ(out.find("proto 6\n") != std::string::npos, trace) << out;
    }
}

// The server choice as the lookup and the update job make it from the
// settings the CDDB page copies from its controls.
class ServerChoiceTest : public ::testing::Test {
protected:
    // Only the page's dialog is created; no server and no worker take part, since nothing but the
    // settings read from its controls is tested.
    void SetUp() override { page_.reset(createDialog(400)); }

    QStringList allServers() const
    {
        // Writes a server as its type and entry, for example "1 a:8880", so that list, order and
        // origin can be compared as plain texts.
        QStringList entries;
        for (const ChosenServer &server : chosenServers(cddbSettingsOf(*page_)))
            entries << QStringLiteral("%1 %2").arg(int(server.type)).arg(QString::fromUtf8(server.entry.c_str()));
        return entries;
    }

    std::unique_ptr<PageDialog> page_;
};

TEST_F(ServerChoiceTest, SelectedServersOrAllInListOrderFromTheListOfTheCheckBox)
{
    auto *servers = findControl<QListWidget>(page_.get(), 402);
    auto *httpServers = findControl<QListWidget>(page_.get(), 404);
    // The two lists have different entries and different selections, so a choice made from the
    // wrong list shows in the result.
    servers->addItems({"a:8880", "b:888", "c"});
    httpServers->addItems({"http://h/cgi", "http://i/cgi"});
    servers->item(0)->setSelected(true);
    servers->item(2)->setSelected(true);
    httpServers->item(1)->setSelected(true);
    // The types are 1 for the plain list and 2 for the HTTP list. With a and c selected the first
    // case leaves out b; with the box for all servers set, b returns to its place between them.
    const struct {
        bool http;
        bool tryAll;
        QStringList expected;
    } cases[] = {
        {false, false, {"1 a:8880", "1 c"}},
        {false, true, {"1 a:8880", "1 b:888", "1 c"}},
        {true, false, {"2 http://i/cgi"}},
        {true, true, {"2 http://h/cgi", "2 http://i/cgi"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.join(' ').toStdString());
        findControl<QCheckBox>(page_.get(), 412)->setChecked(c.http);
        findControl<QCheckBox>(page_.get(), 415)->setChecked(c.tryAll);
        EXPECT_EQ(allServers(), c.expected);
    }
    // Without a selection and without the box for all servers the choice is empty; there is no
    // falling back to the whole list.
    servers->clearSelection();
    findControl<QCheckBox>(page_.get(), 412)->setChecked(false);
    findControl<QCheckBox>(page_.get(), 415)->setChecked(false);
    EXPECT_TRUE(allServers().isEmpty());

    // An entry is taken whole.
    CddbSettings settings;
    // 600 characters are far more than a usual address, so a fixed limit on the way through the
    // choice would shorten the entry and fail the comparison.
    settings.servers = {{std::string(600, 'x'), true}};
    EXPECT_EQ(chosenServers(settings).at(0).entry, std::string(600, 'x'));
}

TEST_F(ServerChoiceTest, TheTextsOfThePageComeWithTheSettings)
{
    // The four fields get four different texts, so two settings mixed up with each other would be
    // noticed.
    findControl<QLineEdit>(page_.get(), 414)->setText(QStringLiteral("http://proxy:3128"));
    findControl<QLineEdit>(page_.get(), 419)->setText(QStringLiteral("me@example.org"));
    findControl<QLineEdit>(page_.get(), 417)->setText(QStringLiteral("%n"));
    findControl<QLineEdit>(page_.get(), 421)->setText(QStringLiteral("%k"));
    const CddbSettings settings = cddbSettingsOf(*page_);
    EXPECT_EQ(settings.proxy, "http://proxy:3128");
    EXPECT_EQ(settings.email, "me@example.org");
    EXPECT_EQ(settings.format, "%n");
    EXPECT_EQ(settings.fallbackFormat, "%k");
}

TEST(EmailSplit, TheEmailIsSplitIntoUserAndHost)
{
    // The division is at the first "@": "a@b@c" gives "a" and "b@c". A missing user becomes
    // anonymous, a missing host localhost, and a blank becomes "_". The last column is the
    // returned length of the whole address, 19 for the first row.
    const struct {
        std::string email;
        const char *user;
        const char *host;
        std::size_t length;
    } cases[] = {
        {"someone@example.org", "someone", "example.org", 19},
        {"", "kept", "kept", 0}, // an empty address leaves both as they were
        {"nobody", "nobody", "localhost", 6},
        {"a@b@c", "a", "b@c", 5},
        // Each part is one word of the hello, and neither may be missing.
        {"john doe@example.org", "john_doe", "example.org", 20},
        {"@example.org", "anonymous", "example.org", 12},
        {"someone@", "someone", "localhost", 8},
        // The address is taken whole.
        {std::string(200, 'u'), "", "localhost", 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.email);
        // Both start with a known text, so the case of the empty address can show that neither was
        // touched.
        HelloText user("kept");
        HelloText host("kept");
        EXPECT_EQ(splitEmail(c.email, user, host), c.length);
        // The long row's expected user is built here from its length of 200, so the empty text in
        // its user column is not used for the comparison.
        EXPECT_EQ(user, c.length == 200 ? std::string(200, 'u') : std::string(c.user));
        EXPECT_EQ(host, c.host);
    }
}

} // namespace
