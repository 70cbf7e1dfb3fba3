/*
 * Drives the main window through its widgets and checks what the user would see: pages and tabs,
 * the button strip, status and error lines, keyboard focus, and the run's progress. Most tests
 * take a finished window from the fixture, find controls by number and send real clicks or keys.
 * Tests of visibility show the frame first, and tests of focus or keys also wait until it is
 * active. Others build a client window with page factories of their own, to see the order in which
 * pages are built, loaded and saved, and what a failed page does.
 */
#include "app/appFixture.h"

#include "app/notebook.h"
#include "app/pages.h"
#include "cd/trackRecord.h"
#include "cd/trackTableModel.h"
#include "cd/ui/cdPage.h"
#include "cddb/ui/cddbPage.h"
#include "core/cancelToken.h"
#include "core/report.h"
#include "names/lookupJobs.h"
#include "tools/progressTally.h"
#include "tools/ui/mp3Page.h"
#include "ui/dialogs/controls.h"
#include "ui/dialogs/dialogUnits.h"
#include "ui/dialogs/icons.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"
#include "wav/ui/wavPage.h"
#include "wav/wavTableModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QProgressBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <string>
#include <vector>

namespace {

// What one row of the page table should look like in the notebook. An empty tab text marks a page
// that shares the tab of the page before it.
struct PageRowText {
    int dialogId;
    const char *tab;
    const char *status;
    int tabIndex;
};

TEST_F(MainWindowTest, FivePagesInTableOrder)
{
    // Five pages share four tabs: the first two rows both have tab index 0, and from there each
    // page's tab index is one less than its row.
    const PageRowText expected[] = {
        {100, "C&D", "Page 1 of 2  Tab 1 of 4", 0},
        {400, "", "Page 2 of 2  Tab 1 of 4", 0},
        {300, "&WAV", "Tab 2 of 4", 1},
        {200, "MP&3", "Tab 3 of 4", 2},
        {600, "A&bout", "Tab 4 of 4", 3},
    };
    Notebook *notebook = client()->notebook();
    ASSERT_EQ(notebook->pageCount(), 5);
    EXPECT_EQ(controlId(notebook), 32776);
    EXPECT_EQ(notebook->tabBar()->count(), 4);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto row = PageRow(i);
        // Three numbers name a page here: its row in the table, the id the notebook gave it, and
        // its dialog's control id. Only the notebook's id may be passed to the notebook's page
        // calls.
        const int id = notebook->pageId(i);
        EXPECT_EQ(client()->pageId(row), id);
        ASSERT_NE(client()->pageDialog(row), nullptr);
        EXPECT_EQ(notebook->pageWindow(id), client()->pageDialog(row));
        EXPECT_EQ(controlId(client()->pageDialog(row)), expected[i].dialogId);
        // Compares addresses: the page's data must be the table row itself, not a copy of it.
        EXPECT_EQ(notebook->pageData(id), &kNotebookPages[row]);
        EXPECT_EQ(notebook->statusLineText(id), QString::fromUtf8(expected[i].status));
        EXPECT_EQ(notebook->tabText(id), QString::fromUtf8(expected[i].tab));
        EXPECT_EQ(notebook->tabIndex(id), expected[i].tabIndex);
        // The CDDB page has no text of its own, while the tab at its index reads "C&D", so
        // comparing the two would fail.
        if (expected[i].tab[0]) {
            EXPECT_EQ(notebook->tabBar()->tabText(expected[i].tabIndex), QString::fromUtf8(expected[i].tab));
        }
    }
}

TEST_F(MainWindowTest, StatusTextAndPageButtonsFollowThePage)
{
    // Visibility can only be tested in a shown window, since a child of a hidden window is never
    // visible.
    frame->show();
    Notebook *notebook = client()->notebook();
    EXPECT_EQ(notebook->currentPageId(), client()->pageId(CdPage));
    EXPECT_EQ(notebook->statusLabel()->text(), QStringLiteral("Page 1 of 2  Tab 1 of 4"));
    EXPECT_TRUE(notebook->nextPageButton()->isVisible());
    EXPECT_TRUE(notebook->nextPageButton()->isEnabled());
    EXPECT_FALSE(notebook->previousPageButton()->isEnabled());

    // The CDDB page is reached by turning the page, not by a tab.
    QTest::mouseClick(notebook->nextPageButton(), Qt::LeftButton);
    EXPECT_EQ(notebook->currentPageId(), client()->pageId(CddbPage));
    EXPECT_TRUE(client()->pageDialog(CddbPage)->isVisible());
    EXPECT_EQ(notebook->statusLabel()->text(), QStringLiteral("Page 2 of 2  Tab 1 of 4"));
    EXPECT_EQ(notebook->tabBar()->currentIndex(), 0);
    EXPECT_FALSE(notebook->nextPageButton()->isEnabled());

    // Tab index 2 is the MP3 page, which is alone in its tab, so the button for turning pages goes
    // away altogether instead of being disabled.
    notebook->tabBar()->setCurrentIndex(2);
    EXPECT_EQ(notebook->currentPageId(), client()->pageId(Mp3Page));
    EXPECT_EQ(notebook->statusLabel()->text(), QStringLiteral("Tab 3 of 4"));
    EXPECT_FALSE(notebook->nextPageButton()->isVisible());

    // The CDDB page was the last one shown in this tab, yet coming back by the tab opens the tab's
    // first page.
    notebook->tabBar()->setCurrentIndex(0);
    EXPECT_EQ(notebook->currentPageId(), client()->pageId(CdPage));
}

// Alt+PgDn and Alt+PgUp turn the pages of the current tab, wherever the
// focus is in the notebook, and never leave the tab.
TEST_F(MainWindowTest, AltPageKeysTurnPagesWithinATab)
{
    showActive();
    Notebook *notebook = client()->notebook();
    notebook->setFocus();
    // Each key is pressed twice: the first press turns the page, the second finds the end of the
    // tab and must change nothing.
    const struct {
        Qt::Key key;
        PageRow expected;
    } turns[] = {
        {Qt::Key_PageDown, CddbPage},
        {Qt::Key_PageDown, CddbPage},
        {Qt::Key_PageUp, CdPage},
        {Qt::Key_PageUp, CdPage},
    };
    for (const auto &turn : turns) {
        // Sent to the native window rather than to a widget, so the key takes the route on which
        // shortcuts are looked up.
        QTest::keyClick(frame->windowHandle(), turn.key, Qt::AltModifier);
        EXPECT_EQ(notebook->currentPageId(), client()->pageId(turn.expected));
        // The second row of tabs follows the keys.
        EXPECT_EQ(notebook->pageTabBar()->currentIndex(), turn.expected == CdPage ? 0 : 1);
    }
}

// The CD tab's two pages have tabs of their own, "CD" and "CDDB", on a
// second row that only a tab of several pages shows.
TEST_F(MainWindowTest, TheCdTabsPagesHaveASecondRowOfTabs)
{
    showActive();
    Notebook *notebook = client()->notebook();
    QTabBar *pages = notebook->pageTabBar();
    ASSERT_TRUE(pages->isVisible());
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("CD"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("CDDB"));
    // A tab no wider than its text would have its label cut or touching the edges.
    EXPECT_GT(pages->tabRect(1).width(), pages->fontMetrics().horizontalAdvance(QStringLiteral("CDDB")));
    EXPECT_EQ(pages->focusPolicy(), Qt::NoFocus) << "the tab order stays as it was";

    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(1).center());
    EXPECT_EQ(notebook->currentPageId(), client()->pageId(CddbPage));
    EXPECT_EQ(notebook->statusLabel()->text(), QStringLiteral("Page 2 of 2  Tab 1 of 4"));
    EXPECT_TRUE(client()->pageDialog(CddbPage)->isVisible());
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(0).center());
    EXPECT_EQ(notebook->currentPageId(), client()->pageId(CdPage));

    // Turning pages from code must update the second row just as a click does. The WAV page has a
    // tab to itself, so the row disappears.
    notebook->turnToPage(client()->pageId(WavPage));
    EXPECT_FALSE(pages->isVisible()) << "one page, no second row";
    // Goes straight from another tab to the second page of the CD tab, so both rows of tabs have
    // to move: the lower to 1, the upper to 0.
    notebook->turnToPage(client()->pageId(CddbPage));
    EXPECT_TRUE(pages->isVisible());
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(notebook->tabBar()->currentIndex(), 0);
}

// The width is in dialog units, which depend on the font, so it is turned into pixels before it is
// compared. The icon is a resource number.
struct ButtonRow {
    int id;
    int icon;
    const char *text;
    int widthUnits;
    bool enabled;
};

TEST_F(MainWindowTest, ButtonsAndMessageLines)
{
    // The state before any run: only Convert can be pressed, as there is nothing to stop or
    // cancel.
    const ButtonRow buttons[] = {
        {50, 1008, "&Convert", 34, true},
        {51, 1007, "&Stop", 26, false},
        {52, 1009, "Ca&ncel", 34, false},
    };
    const QFont font = client()->font();
    for (const ButtonRow &row : buttons) {
        SCOPED_TRACE(row.id);
        auto *button = findControl<QToolButton>(client(), row.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(row.text));
        // The designed size at least; a label the font makes wider widens it.
        EXPECT_GE(button->width(), dialogUnitsToPixelsX(row.widthUnits, font));
        EXPECT_GE(button->height(), dialogUnitsToPixelsY(20, font));
        QString label = button->text();
        // The ampersand marks the mnemonic and is not drawn, so measuring it would overstate the
        // label's width.
        label.remove(QLatin1Char('&'));
        EXPECT_GT(button->width(), button->fontMetrics().horizontalAdvance(label));
        EXPECT_EQ(button->isEnabled(), row.enabled);
        // Compares only whether there is an image, so a resource that gives no icon is expected to
        // leave the button without one too.
        EXPECT_EQ(button->icon().isNull(), resourceIcon(row.icon).isNull());
    }
    frame->show();
    EXPECT_GE(client()->buttonBarHeight(), dialogUnitsToPixelsY(20, font));

    auto *status = findControl<QLabel>(client(), 43);
    auto *error = findControl<QLabel>(client(), 42);
    ASSERT_NE(status, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_GE(error->height(), 2 * error->fontMetrics().lineSpacing()) << "two lines for the error";
    EXPECT_GE(status->height(), status->fontMetrics().height());
    // The error line is set apart from the status line by its colour, taken from the palette.
    EXPECT_EQ(error->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_LT(status->y(), error->y()) << "the status line is above the error line";
}

TEST_F(MainWindowTest, TabOrderIsConvertStopCancelNotebook)
{
    showActive();
    auto *convert = findControl<QWidget>(client(), 50);
    auto *stop = findControl<QWidget>(client(), 51);
    auto *cancel = findControl<QWidget>(client(), 52);
    EXPECT_TRUE(client()->notebook()->isAncestorOf(QApplication::focusWidget())) << "the notebook has the focus";
    // Tab skips disabled widgets, and Stop and Cancel start disabled, so without these two calls
    // the focus would go from Convert straight to the notebook.
    stop->setEnabled(true);
    cancel->setEnabled(true);
    convert->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), stop);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), cancel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The notebook is entered at its tab bar, not at a control of the current page, and Backtab
    // from there leads back to Cancel.
    EXPECT_EQ(QApplication::focusWidget(), client()->notebook()->tabBar());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), cancel);
}

TEST_F(MainWindowTest, ArrowKeysMoveAmongTheButtons)
{
    showActive();
    auto *convert = findControl<QWidget>(client(), 50);
    auto *stop = findControl<QWidget>(client(), 51);
    auto *cancel = findControl<QWidget>(client(), 52);
    // The focus cannot be given to a disabled button, so all three must be enabled before the
    // moves.
    stop->setEnabled(true);
    cancel->setEnabled(true);
    // Right and Down go forward, Left and Up go back. Each move sets its own starting focus, so
    // one failure does not carry over to the next.
    const struct {
        Qt::Key key;
        QWidget *from;
        QWidget *to;
    } moves[] = {
        {Qt::Key_Right, convert, stop},
        {Qt::Key_Down, stop, cancel},
        {Qt::Key_Up, cancel, stop},
        {Qt::Key_Left, stop, convert},
    };
    for (const auto &move : moves) {
        SCOPED_TRACE(int(move.key));
        move.from->setFocus();
        QTest::keyClick(move.from, move.key);
        EXPECT_EQ(QApplication::focusWidget(), move.to);
    }
}

TEST_F(MainWindowTest, FrameHasTitleAndIcon)
{
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("QUENDRIL"));
    EXPECT_EQ(frame->windowIcon().isNull(), resourceIcon(1).isNull());
}

// The strip stays at the bottom: Convert, Stop and Cancel from the left, the
// status line with the bar, and the error line under it, to the right edge;
// the notebook takes the rest.
TEST_F(MainWindowTest, ResizeKeepsButtonStripAtTheBottom)
{
    frame->show();
    const std::vector<QSize> sizes = {{640, 480}, {900, 700}, {1400, 500}};
    for (const QSize &size : sizes) {
        SCOPED_TRACE(size.width());
        frame->resize(size);
        // Lets the pending resize and layout events run; the geometry read below would otherwise
        // still be the old one.
        QApplication::processEvents();
        // The client window fills the frame's whole area, so the frame's size can stand for the
        // client's in the checks below.
        ASSERT_EQ(client()->size(), size);
        auto *convert = findControl<QWidget>(client(), 50);
        auto *stop = findControl<QWidget>(client(), 51);
        auto *cancel = findControl<QWidget>(client(), 52);
        auto *error = findControl<QWidget>(client(), 42);
        auto *status = findControl<QWidget>(client(), 43);
        const QRect notebook = client()->notebook()->geometry();
        EXPECT_EQ(notebook.topLeft(), QPoint(0, 0));
        EXPECT_EQ(notebook.width(), size.width());
        // QRect's bottom is the last row inside the rectangle, so one is added to get the row
        // where the strip begins.
        EXPECT_EQ(notebook.bottom() + 1, size.height() - client()->buttonBarHeight());
        EXPECT_EQ(convert->geometry().bottom(), size.height() - 1);
        EXPECT_EQ(convert->x(), 5);
        EXPECT_LT(convert->geometry().right(), stop->x());
        EXPECT_LT(stop->geometry().right(), cancel->x());
        EXPECT_LT(cancel->geometry().right(), status->x());
        EXPECT_EQ(status->x(), error->x());
        EXPECT_LT(status->geometry().bottom(), error->y()) << "the status line is above the error line";
        // QRect's right is the last column inside. At a width of 640 it is 634, which leaves
        // columns 635 to 639 free: a margin of 5 pixels, the same as to the left of Convert.
        EXPECT_EQ(error->geometry().right(), size.width() - 6) << "the error line takes the width left";
        EXPECT_GE(error->geometry().bottom(), size.height() - 2);
    }
}

// The run's bar stands at the end of the status line's row, and shows the
// tally's share and its whole text.
TEST_F(MainWindowTest, ProgressBarBesideTheStatusLine)
{
    frame->resize(1000, 500);
    frame->show();
    QProgressBar *bar = client()->progressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible()) << "no run yet";
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);

    // The first file is done and the second half done: (1000 + 3000 / 2) / 4000 = 0.625, which the
    // bar shows as 625 of 1000. That took 5 seconds, so the remaining 0.375 needs 5 * 0.375 /
    // 0.625 = 3 seconds. The 4000 bytes in all are too few to show as a megabyte.
    ProgressTally tally;
    tally.begin({{1000, 1}, {3000, 1}}, 0);
    tally.finish(0);
    tally.setStep(1, 0, 50);
    client()->showProgress(tally, 5000);
    QApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 625);
    EXPECT_EQ(bar->text(), QStringLiteral("1 of 2 files, 0 of 0 MB, 0:05 elapsed, 0:03 left"));

    const QRect status = findControl<QWidget>(client(), 43)->geometry();
    // Asks only that the two overlap vertically, so bar and status line may differ in height and
    // still share a row.
    EXPECT_LT(bar->geometry().top(), status.bottom());
    EXPECT_GT(bar->geometry().bottom(), status.top());
    EXPECT_GT(bar->geometry().left(), status.right());
    EXPECT_EQ(bar->geometry().right(), client()->width() - 6);
    // The bar must be wide enough for its text, or the time left at the end would be cut off.
    EXPECT_GT(bar->width(), bar->fontMetrics().horizontalAdvance(bar->text()));
}

TEST_F(MainWindowTest, ErrorsAreNumberedAndAClickClearsTheLine)
{
    frame->show();
    auto *error = findControl<QLabel>(client(), 42);
    auto *status = findControl<QLabel>(client(), 43);
    // The text ends in a digit of its own, to show that the number is put in front and the message
    // is left as it is.
    showError(QStringLiteral("first 1"));
    EXPECT_EQ(error->text(), QStringLiteral("1. first 1"));
    // The second error is replaced before anyone could read it; the number 3 on the next one tells
    // the user that others came before.
    showError(QStringLiteral("second"));
    showError(QStringLiteral("third"));
    EXPECT_EQ(error->text(), QStringLiteral("3. third"));

    // A click empties the line but does not restart the count, so the next error is number 4 and
    // not 1.
    QTest::mouseClick(error, Qt::LeftButton);
    EXPECT_EQ(error->text(), QString());
    showError(QStringLiteral("fourth"));
    EXPECT_EQ(error->text(), QStringLiteral("4. fourth"));

    showStatus(QStringLiteral("Track 03 of 12"));
    EXPECT_EQ(status->text(), QStringLiteral("Track 03 of 12"));
    QTest::mouseClick(status, Qt::LeftButton);
    EXPECT_EQ(status->text(), QStringLiteral("Track 03 of 12")) << "only the error line clears on a click";
}

TEST_F(MainWindowTest, LongReportsAreCutToTheBuffer)
{
    const std::string longText(2000, 'x');
    showError(QString::fromStdString(longText));
    const QString shown = findControl<QLabel>(client(), 42)->text();
    // The limit covers the whole line with its number: the "1. " in front takes three characters
    // from the message.
    EXPECT_EQ(shown.size(), report::kBufferSize - 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("1. xxx")));
}

// A page that only logs its loading and saving.
class LogPage final : public Page {
public:
    // Constructing the page with its dialog is enough to attach it, so the tests create one with
    // new and keep no pointer.
    LogPage(PageDialog &dialog, std::vector<int> &log) : Page(dialog), log_(log) {}
    // Loads are logged as the dialog's number and saves as its negative, so a single list shows
    // both the kind and the order of the calls.
    void load() override { log_.push_back(dialog().dialogId()); }
    void save() override { log_.push_back(-dialog().dialogId()); }

private:
    // A reference, so that all the pages of a test write into one list and their order among each
    // other is kept.
    std::vector<int> &log_;
};

TEST_F(MainWindowTest, ClosingSavesPagesInReverseOrderOnce)
{
    std::vector<int> log;
    for (std::size_t row = 0; row < kPageCount; ++row) {
        PageDialog *dialog = client()->pageDialog(PageRow(row));
        // The dialog's own page has to go before a logging one takes its place. The About dialog
        // has none, and deleting a null pointer does nothing.
        delete dialog->page();
        new LogPage(*dialog, log);
    }
    QSignalSpy closed(client(), &ClientWindow::closed);
    frame->show();
    frame->close();
    // The table's order is 100, 400, 300, 200, 600, and saving runs through it backwards. There
    // are no positive numbers because the fixture had loaded the window before these pages were
    // put in.
    EXPECT_EQ(log, (std::vector<int>{-600, -200, -300, -400, -100}));
    EXPECT_EQ(closed.count(), 1);

    // The window has already closed through the frame, so this second call must find nothing left
    // to save.
    client()->closeWindow();
    EXPECT_EQ(log.size(), 5u) << "the pages are saved once";
}

TEST_F(MainWindowTest, ThePagesAreHandedOutTyped)
{
    ASSERT_NE(client()->cdPage(), nullptr);
    ASSERT_NE(client()->cddbPage(), nullptr);
    ASSERT_NE(client()->wavPage(), nullptr);
    ASSERT_NE(client()->mp3Page(), nullptr);
    // Compares addresses, to be sure that each typed page sits in the dialog of its own row and
    // not in another of the same kind.
    EXPECT_EQ(&client()->cdPage()->dialog(), client()->pageDialog(CdPage));
    EXPECT_EQ(&client()->cddbPage()->dialog(), client()->pageDialog(CddbPage));
    EXPECT_EQ(&client()->wavPage()->dialog(), client()->pageDialog(WavPage));
    EXPECT_EQ(&client()->mp3Page()->dialog(), client()->pageDialog(Mp3Page));
    // The About dialog is only a dialog with no page behind it, so code that walks the rows has to
    // expect null here.
    EXPECT_EQ(client()->pageDialog(AboutPage)->page(), nullptr);
}

// The MP3 page's bitrate reaches both lists: the WAV list and the track list
// recompute their MP3 sizes when it changes.
TEST_F(MainWindowTest, TheBitrateReachesBothLists)
{
    cd::TrackTableModel &tracks = client()->cdPage()->trackList().model();
    wav::WavTableModel &wavs = client()->wavPage()->model();
    std::vector<cd::TrackTableModel::Row> track(1);
    // The same 10584000 bytes as the WAV below: 60 seconds at 176400 bytes per second, so both
    // lists must come to the same sizes.
    track.front().track = makeAudioTrackRecord(1, 1, 0, 10584000, 2);
    tracks.setRows(std::move(track));
    // This pointer and the one to the WAV stay in use through all the steps, so the models have to
    // update their records in place. Replacing the rows would leave the pointers dangling.
    const TrackRecord *trackFields = &tracks.row(0).track;
    std::vector<WavInfo> wav{describeWav(1, 2, 16, 44100, 176400, 10584000)}; // a minute of CD audio
    ASSERT_EQ(wavs.insertFiles(0, std::move(wav)), 1);
    const WavInfo *wavFields = &wavs.file(0);

    auto *bitrate = findControl<QComboBox>(client()->pageDialog(Mp3Page), 204);
    ASSERT_NE(bitrate, nullptr);
    // At 64 kb/s a minute takes 64000 * 60 / 8 = 480000 bytes, and 128 doubles that. "Default"
    // names no rate, so the size is unknown and becomes 0; it stands in the middle to show that an
    // earlier size is cleared.
    const struct {
        const char *text;
        std::uint32_t mp3Size;
    } steps[] = {{"64", 480000}, {"Default", 0}, {"128", 960000}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.text);
        bitrate->setEditText(QString::fromLatin1(step.text));
        EXPECT_EQ(trackFields->mp3Size, step.mp3Size);
        EXPECT_EQ(wavFields->mp3Size, step.mp3Size);
    }

    // A lossless encoder's size is the audio's times its ratio, whatever
    // the bitrate; the encoder before it brings the bitrate rule back.
    auto *encoder = findControl<DropDownList>(client()->pageDialog(Mp3Page), 202);
    ASSERT_NE(encoder, nullptr);
    // The fixture's tool file gives Lossless a ratio of 0.5, so 10584000 bytes become 5292000 with
    // either bitrate. The last two rows switch back, where "Default" gives 0 again and 64 gives
    // 480000.
    const struct {
        const char *encoder;
        const char *bitrate;
        std::uint32_t size;
    } encoders[] = {{"Lossless", "128", 5292000},
                    {"Lossless", "Default", 5292000},
                    {"Encode", "Default", 0},
                    {"Encode", "64", 480000}};
    for (const auto &step : encoders) {
        SCOPED_TRACE(std::string(step.encoder) + " " + step.bitrate);
        encoder->setEntryText(QString::fromLatin1(step.encoder));
        bitrate->setEditText(QString::fromLatin1(step.bitrate));
        EXPECT_EQ(trackFields->mp3Size, step.size);
        EXPECT_EQ(wavFields->mp3Size, step.size);
    }
}

TEST_F(MainWindowTest, ConvertAndRunFinishedSwitchTheButtons)
{
    auto *convert = findControl<QToolButton>(client(), 50);
    auto *stop = findControl<QToolButton>(client(), 51);
    // With nothing to convert the run finishes at once; the buttons switch
    // back once Convert's own handling is over.
    client()->convert();
    // Read directly after the call, before the event loop runs again, which is why the buttons
    // still show a run in progress.
    EXPECT_FALSE(convert->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    // Waiting runs the event loop, which the end of the run needs in order to reach the buttons.
    EXPECT_TRUE(QTest::qWaitFor([&] { return convert->isEnabled(); }, 5000));
    EXPECT_FALSE(stop->isEnabled());
}

TEST(CancelToken, CancelReachesThePublishedConnectionOnly)
{
    // Counts the calls, so the last check can tell one cancel from two.
    struct Connection final : CancellableConnection {
        int cancels = 0;
        void cancel() override { ++cancels; }
    } connection;
    CancelToken token;
    EXPECT_FALSE(token.cancel()); // nothing published: nothing happens
    token.publish(&connection);
    EXPECT_FALSE(token.empty());
    // The result says whether a connection was there to be cancelled. Cancelling does not withdraw
    // it; that takes clear().
    EXPECT_TRUE(token.cancel());
    token.clear();
    EXPECT_TRUE(token.empty());
    EXPECT_FALSE(token.cancel());
    // The cancels before publishing and after clearing did not reach the connection, so only the
    // middle one counts.
    EXPECT_EQ(connection.cancels, 1);
}

// The jobs as the client window sees them: Cancel follows their busy state
// and reaches their cancel.
class CountingJobs final : public LookupJobs {
public:
    // Requests do nothing here, so no lookup starts and the test alone decides when the jobs are
    // busy.
    void requestRefresh(const RefreshRequest &) override {}
    void requestSiteLists(const CddbSettings &) override {}
    void cancel() override { ++cancels; }
    int cancels = 0;
};

TEST_F(MainWindowTest, CancelFollowsTheJobs)
{
    auto *cancel = findControl<QToolButton>(client(), 52);
    ASSERT_NE(cancel, nullptr);
    client()->cancel(); // no jobs attached: nothing happens
    CountingJobs jobs;
    client()->attachJobs(jobs);
    // Attaching jobs is not enough to enable Cancel; it waits for them to report that they are
    // busy.
    EXPECT_FALSE(cancel->isEnabled());
    // The test sends the signal in place of a running job. The button is checked on the next line
    // without waiting, so it has to react at once.
    emit jobs.busyChanged(true);
    EXPECT_TRUE(cancel->isEnabled());
    cancel->click();
    EXPECT_EQ(jobs.cancels, 1);
    emit jobs.busyChanged(false);
    EXPECT_FALSE(cancel->isEnabled());
}

TEST_F(MainWindowTest, NoShortcutTakesShiftF9OrShiftF10)
{
    // Keys can be bound through a shortcut object or through an action, so both kinds are
    // searched, at any depth below the frame.
    const QKeySequence taken[] = {QKeySequence(Qt::SHIFT | Qt::Key_F9), QKeySequence(Qt::SHIFT | Qt::Key_F10)};
    for (const QShortcut *shortcut : frame->findChildren<QShortcut *>()) {
        for (const QKeySequence &key : taken)
            EXPECT_NE(shortcut->key(), key);
    }
    for (const QAction *action : frame->findChildren<QAction *>()) {
        for (const QKeySequence &key : taken)
            EXPECT_FALSE(action->shortcuts().contains(key)) << action->text().toStdString();
    }
}

TEST_F(MainWindowTest, MnemonicsClickButtons)
{
    showActive();
    // On the About page no control of a page shares the Stop button's
    // mnemonic, so Alt+S clicks it.
    client()->notebook()->turnToPage(client()->pageId(AboutPage));
    auto *stop = findControl<QToolButton>(client(), 51);
    // Stop is disabled while nothing runs, and the mnemonic of a disabled button does nothing.
    stop->setEnabled(true);
    QSignalSpy stopClicked(stop, &QToolButton::clicked);
    // Through the window, as the windowing system delivers keys, so that
    // shortcuts see them.
    QTest::keyClick(frame->windowHandle(), Qt::Key_S, Qt::AltModifier);
    // A mnemonic clicks the button the way a mouse does, after a short flash.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stopClicked.count() == 1; }, 2000));
}

TEST_F(MainWindowTest, FontRuleAppliesToClientAndPages)
{
    const QFont font = dialogFont();
    EXPECT_EQ(font, QFontDatabase::systemFont(QFontDatabase::GeneralFont)) << "the desktop's font";
    // Only the family is compared for the client, and only the point size for the pages, so other
    // attributes of the font are free to differ.
    EXPECT_EQ(client()->font().family(), font.family());
    for (std::size_t row = 0; row < kPageCount; ++row)
        EXPECT_EQ(client()->pageDialog(PageRow(row))->font().pointSize(), font.pointSize());
}

} // namespace

namespace {

// A page that cannot be built makes the whole window fail, so the program
// ends with exit code 1 instead of running with a page missing.
TEST(ClientWindowCreation, FailsWhenAPageCannotBeBuilt)
{
    // Filled by the factory, which shows how far the building got before it was given up.
    std::vector<int> built;
    ClientWindow client;
    const bool created = client.create([&built](int dialogId, QWidget *parent) -> PageDialog * {
        built.push_back(dialogId);
        // Fails on the third of five pages, so there are pages built before it and pages still to
        // come.
        return dialogId == 300 ? nullptr : new PageDialog(dialogId, parent);
    });
    EXPECT_FALSE(created);
    // The list ends at the page that failed: 200 and 600 are not tried any more.
    EXPECT_EQ(built, (std::vector<int>{100, 400, 300})) << "pages are loaded in table order";
    // The CD page itself was built without trouble, but after a failure the window hands out none
    // of its pages that a caller could mistake for usable.
    EXPECT_EQ(client.pageDialog(CdPage), nullptr);
}

// Each page is loaded right after it is built, in table order.
TEST(ClientWindowCreation, LoadsPagesInTableOrder)
{
    // The factory logs 0 for each page it builds and the page logs its dialog's number when
    // loaded, so the two must alternate. Building all five first would give five zeros in a row.
    std::vector<int> log;
    ClientWindow client;
    ASSERT_TRUE(client.create([&log](int dialogId, QWidget *parent) {
        log.push_back(0);
        auto *page = new PageDialog(dialogId, parent);
        // Attached before the factory returns, so that the window finds this page when it loads
        // the dialog.
        new LogPage(*page, log);
        return page;
    }));
    EXPECT_EQ(log, (std::vector<int>{0, 100, 0, 400, 0, 300, 0, 200, 0, 600}));
    // The typed getters check the kind of page, so a dialog numbered 100 with a different page in
    // it gives null instead of a wrong cast.
    EXPECT_EQ(client.cdPage(), nullptr) << "a page of another kind is no CD page";
}

} // namespace

// However small the frame is made, every page keeps the room its controls need.
TEST_F(MainWindowTest, ShrinkingStopsWherePagesWouldBeCrushed)
{
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Far less than the contents need, so the frame stops at its minimum, and the size read next
    // is that minimum.
    frame->resize(120, 80);
    QApplication::processEvents();
    const QSize least = client()->size();
    for (std::size_t i = 0; i < kPageCount; ++i) {
        const auto row = PageRow(i);
        SCOPED_TRACE(kNotebookPages[row].dialogId);
        // Each page is turned to and the events are run, so that it is laid out in the small
        // window before it is measured.
        client()->notebook()->turnToPage(client()->pageId(row));
        QApplication::processEvents();
        QWidget *window = client()->pageDialog(row);
        const QSize needed = window->minimumSizeHint();
        EXPECT_GE(window->width(), needed.width());
        EXPECT_GE(window->height(), needed.height());
    }
    // The notebook must end above the button strip even now, or the two would cover each other.
    EXPECT_LE(client()->notebook()->geometry().bottom(), least.height() - client()->buttonBarHeight());
    // The least size still shows the bar with its whole text.
    EXPECT_LE(least.width(), 640);
    // The resize test asks for exactly 640 by 480 and expects to get it, which a larger minimum
    // would prevent.
    EXPECT_LE(least.height(), 480);
}
