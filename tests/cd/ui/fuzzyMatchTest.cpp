/*
 * Checks the dialog that lets the user pick one of several CDDB matches: what it lists, which ways
 * of leaving it return a match and which return an empty record. The dialog blocks its caller in a
 * modal loop, so a test first hands its clicks to whenShown, whose timer runs them inside that
 * loop, and then opens the dialog. One test goes the whole way from a worker thread through the CD
 * page and back by a promise. The last one runs the dialog class directly and checks the results
 * of exec.
 */
#include "cddb/ui/fuzzyMatch.h"

#include "cd/ui/cdPage.h"
#include "names/lookupJobs.h"
#include "ui/dialogs/dialogs.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include "support/runningDialog.h"
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The title is taken as UTF-8 bytes, which is how the non-ASCII "Größte" below has to reach the
// list.
CddbMatch matchOf(const char *category, std::uint32_t discId, const char *title)
{
    CddbMatch match;
    match.category = category;
    match.discId = discId;
    match.title = title;
    return match;
}

// A list as the lookup hands it over: the server's matches.
std::vector<CddbMatch> threeMatches()
{
    // The first two records are nearly alike: their ids end in 0d and 0e and one title only adds
    // "(Live)". Returning a neighbour of the chosen line would therefore show up in sameMatch.
    return {matchOf("rock", 0x7a0b1c0d, "Some Artist / Some Title"),
            matchOf("blues", 0x7a0b1c0e, "Some Artist / Some Title (Live)"),
            matchOf("misc", 0x11223344, "Other Artist / Größte Hits")};
}

bool sameMatch(const CddbMatch &a, const CddbMatch &b)
{
    return a.category == b.category && a.title == b.title && a.discId == b.discId;
}

// No choice is returned as a default record, so all three parts must be unset.
bool isEmpty(const CddbMatch &match)
{
    return match.discId == 0 && match.category.empty() && match.title.empty();
}

// The fuzzy-match dialog while it runs modally.
PageDialog *runningDialog()
{
    // Null as well when another page dialog is up, or when the right one is not yet running
    // modally, so the caller can simply try again.
    auto *dialog = runningPageDialog();
    return dialog && dialog->dialogId() == fuzzymatch::kDialogId && dialog->isRunningModal() ? dialog : nullptr;
}

// Runs act on the dialog once it shows. Should act leave it open, it is
// closed after a while, so a failing test cannot hang in the modal loop.
void whenShown(std::function<void(PageDialog &)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        PageDialog *dialog = runningDialog();
        if (!dialog)
            return;
        // Stopped before the wait below, because that wait handles events and another tick would
        // run act a second time.
        timer->stop();
        timer->deleteLater();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        act(*dialog);
        // The dialog is the context of this guard, so the guard dies with the dialog and cannot
        // fire into a later one.
        QTimer::singleShot(5000, dialog, [dialog] {
            ADD_FAILURE() << "the dialog is still open";
            dialog->dismiss(PageDialog::DID_CANCEL);
        });
    });
    timer->start();
}

QListWidget *matchList(PageDialog &dialog)
{
    return findControl<QListWidget>(&dialog, fuzzymatch::kMatchList);
}

// A dialog without the list gives no lines instead of a crash, and the comparison in the test then
// fails.
QStringList lines(PageDialog &dialog)
{
    QStringList texts;
    if (QListWidget *list = matchList(dialog))
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
    return texts;
}

// ASSERT leaves only this function. If the button is not found nothing is clicked, and the guard
// in whenShown closes the dialog.
void clickButton(PageDialog &dialog, int id)
{
    auto *button = findControl<QPushButton>(&dialog, id);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

void clickLine(PageDialog &dialog, int row)
{
    QListWidget *list = matchList(dialog);
    ASSERT_NE(list, nullptr);
    ASSERT_LT(row, list->count());
    // An item view gets its mouse events on the viewport, and visualItemRect is in the viewport's
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

class FuzzyMatchTest : public ::testing::Test {
protected:
    void SetUp() override { owner.resize(400, 300); }

    // What the lookup gets back from the dialog.
    CddbMatch choose(const std::vector<CddbMatch> &matches, std::function<void(PageDialog &)> act)
    {
        // Must come before the next line, which does not return until the dialog has closed.
        whenShown(std::move(act));
        return showFuzzyMatchDialog(&owner, matches);
    }

    QWidget owner;
};

TEST_F(FuzzyMatchTest, ShowsTheMatchesInTheServersOrderWithNoneSelected)
{
    QStringList shown;
    // Starts as true, so the test fails if the callback never runs.
    bool anySelected = true;
    QString title;
    choose(threeMatches(), [&](PageDialog &dialog) {
        shown = lines(dialog);
        anySelected = !matchList(dialog)->selectedItems().isEmpty();
        title = dialog.windowTitle();
        clickButton(dialog, PageDialog::DID_CANCEL);
    });
    EXPECT_EQ(shown, QStringList({QStringLiteral("Some Artist / Some Title"),
                                  QStringLiteral("Some Artist / Some Title (Live)"),
                                  QStringLiteral("Other Artist / Größte Hits")}));
    EXPECT_FALSE(anySelected);
    EXPECT_EQ(title, QStringLiteral("Fuzzy Match!!"));
}

TEST_F(FuzzyMatchTest, TheSecondLineWithOkIsExactlyTheSecondMatch)
{
    const std::vector<CddbMatch> matches = threeMatches();
    const struct {
        const char *how;
        std::function<void(PageDialog &)> act;
    } ways[] = {
        {"click and OK",
         [](PageDialog &dialog) {
             clickLine(dialog, 1);
             clickButton(dialog, PageDialog::DID_OK);
         }},
        {"arrow keys and Enter",
         [](PageDialog &dialog) {
             QListWidget *list = matchList(dialog);
             list->setFocus();
             // The focus puts the cursor on the first line without choosing it.
             QTest::keyClick(list, Qt::Key_Down);
             QTest::keyClick(list, Qt::Key_Return);
         }},
        {"double click",
         [](PageDialog &dialog) {
             QListWidget *list = matchList(dialog);
             const QPoint at = list->visualItemRect(list->item(1)).center();
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        const CddbMatch choice = choose(matches, way.act);
        EXPECT_TRUE(sameMatch(choice, matches[1]))
            << choice.category << " " << std::hex << choice.discId << " " << choice.title;
    }
}

// Three of the four ways pick a line first, to show that a selection alone is not a choice. The
// remaining one presses OK with nothing selected.
TEST_F(FuzzyMatchTest, EveryOtherWayOutLeavesNoChoice)
{
    const struct {
        const char *how;
        std::function<void(PageDialog &)> act;
    } ways[] = {
        {"Cancel after picking a line",
         [](PageDialog &dialog) {
             clickLine(dialog, 1);
             clickButton(dialog, PageDialog::DID_CANCEL);
         }},
        {"Escape after picking a line",
         [](PageDialog &dialog) {
             clickLine(dialog, 0);
             QTest::keyClick(matchList(dialog), Qt::Key_Escape);
         }},
        {"OK without a line", [](PageDialog &dialog) { clickButton(dialog, PageDialog::DID_OK); }},
        {"the window closed",
         [](PageDialog &dialog) {
             clickLine(dialog, 2);
             dialog.close();
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        EXPECT_TRUE(isEmpty(choose(threeMatches(), way.act)));
    }
}

// Two lists with two buttons make four runs. OK must return an empty record here just as Cancel
// does.
TEST_F(FuzzyMatchTest, AnEmptyListShowsNoLineAndChoosesNothing)
{
    // An empty record ends a list as the end of the vector does.
    for (const std::vector<CddbMatch> &matches : {std::vector<CddbMatch>{}, std::vector<CddbMatch>{CddbMatch{}}})
        for (const int button : {PageDialog::DID_OK, PageDialog::DID_CANCEL}) {
            // A filler that the callback has to replace; an empty start would pass even if the
            // callback never ran.
            QStringList shown{QStringLiteral("unset")};
            const CddbMatch choice = choose(matches, [&](PageDialog &dialog) {
                shown = lines(dialog);
                clickButton(dialog, button);
            });
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_TRUE(isEmpty(choice));
        }
}

// The jobs as the CD page sees them; the test asks for the choice.
class ChoosingJobs final : public LookupJobs {
public:
    // The requests do nothing: the test needs only the inherited signal matchChoiceRequested.
    void requestRefresh(const RefreshRequest &) override {}
    void requestSiteLists(const CddbSettings &) override {}
    void cancel() override {}
};

// The lookup's side: the worker thread asks the CD page for the choice and
// waits while the page runs the dialog on its own thread.
TEST_F(FuzzyMatchTest, TheCdPageShowsItForTheWaitingWorker)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path()); // no tool file, no profile
    ChoosingJobs jobs;
    std::unique_ptr<PageDialog> page(createDialog(100));
    (new cd::CdPage(*page, {}, &jobs))->load();
    page->show();

    const std::vector<CddbMatch> matches = threeMatches();
    // Filled with recognisable values, so a choice the worker never wrote cannot be taken for a
    // match.
    CddbMatch choice = matchOf("stale", 1, "stale");
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // A std::promise can be moved but not copied, so it travels through the signal in a shared
        // pointer.
        auto promise = std::make_shared<std::promise<CddbMatch>>();
        std::future<CddbMatch> chosen = promise->get_future();
        emit jobs.matchChoiceRequested(matches, promise);
        // Gives up the worker's own share. If the page then drops the promise unanswered, get
        // throws a broken-promise error instead of waiting forever.
        promise.reset();
        choice = chosen.get();
    }));
    PageDialog *shownOver = nullptr;
    whenShown([&](PageDialog &dialog) {
        shownOver = qobject_cast<PageDialog *>(dialog.parentWidget());
        clickLine(dialog, 2);
        clickButton(dialog, PageDialog::DID_OK);
    });
    worker->start();
    // Waiting this way keeps the event loop of the page's thread going, which the dialog needs.
    // The 10 seconds leave room for the 5 second guard to close a stuck dialog first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 10000));
    EXPECT_EQ(shownOver, page.get());
    EXPECT_TRUE(sameMatch(choice, matches[2]));
    EXPECT_EQ(runningDialog(), nullptr);
    page.reset();
    // Leaves the temporary directory before dir is destroyed and removes it.
    QDir::setCurrent(previous);
}

TEST(FuzzyMatchDialog, RunsModallyUntilOkOrCancel)
{
    const struct {
        const char *name;
        std::function<void(PageDialog &)> act;
        // What exec must return: 1 for OK and for a double click, 2 for each way of cancelling.
        int result;
    } cases[] = {
        {"OK button", [](PageDialog &d) { findControl<QPushButton>(&d, 1)->click(); }, 1},
        {"Cancel button", [](PageDialog &d) { findControl<QPushButton>(&d, 2)->click(); }, 2},
        {"Enter presses OK", [](PageDialog &d) { QTest::keyClick(findControl<QWidget>(&d, 501), Qt::Key_Return); }, 1},
        {"Escape cancels", [](PageDialog &d) { QTest::keyClick(findControl<QWidget>(&d, 501), Qt::Key_Escape); }, 2},
        {"double click picks",
         [](PageDialog &d) {
             auto *list = findControl<QListWidget>(&d, 501);
             // Lays the items out now, so that visualItemRect has a real rectangle for the line.
             list->doItemsLayout();
             const QPoint at = list->visualItemRect(list->item(0)).center();
             // QTest's first double click only presses; a click before it
             // makes it a real one.
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
         },
         1},
        {"closing cancels", [](PageDialog &d) { d.close(); }, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PageDialog> dialog(createDialog(500));
        CddbMatch choice;
        new cddb::FuzzyMatch(*dialog, {}, choice); // OK and Cancel dismiss through it
        // The dialog was given an empty list of matches, so a line is added by hand for the double
        // click to hit.
        findControl<QListWidget>(dialog.get(), 501)->addItem("rock / Someone / Something");
        // Fires once exec has started its loop; called directly, the action would run before the
        // dialog is modal. The -1 of the guard below matches none of the expected results.
        QTimer::singleShot(0, dialog.get(), [&] { c.act(*dialog); });
        // Should the action miss, the test fails instead of waiting forever.
        QTimer::singleShot(5000, dialog.get(), [&] { dialog->dismiss(-1); });
        EXPECT_EQ(dialog->exec(), c.result);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->isRunningModal());
    }
}

} // namespace
