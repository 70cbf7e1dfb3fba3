#include "wav/ui/wavPage.h"

#include "core/profile.h"
#include "core/report.h"
#include "support/wavFiles.h"
#include "tools/mp3Bitrate.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/icons.h"
#include "ui/dialogs/menus.h"
#include "ui/lists/listCommands.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "wav/ui/wavFileDialog.h"
#include "wav/wavInfoReader.h"
#include "wav/wavTableModel.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <semaphore>
#include <sys/stat.h>

namespace {

// Stands in for the user's choice in the file dialog; the page's own code
// runs as it does with the real dialog.
class ChosenFiles final : public WavFileChooser {
public:
    // Both pointers are borrowed from the fixture and must outlive the page that holds this
    // chooser. Through them a test can set its choice long after the page was built.
    explicit ChosenFiles(QStringList *choice, int *asked) : choice_(choice), asked_(asked) {}
    QStringList chooseFiles(QWidget *) override
    {
        // Counted even when the choice is empty, so a cancelled dialog still shows as asked.
        ++*asked_;
        return *choice_;
    }

private:
    QStringList *choice_;
    int *asked_;
};

// QIcon has no equality operator, so icons are compared by their pixels, drawn at one fixed size.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

class WavPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Taken before the switch, so that TearDown() can lead the process out of the directory
        // that dir_ deletes with the fixture.
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(dir_.path()); // the profile is read and written here
        // The profile is kept here: the current directory holds one.
        ASSERT_TRUE(QFile(QStringLiteral("QUENDRIL.INI")).open(QIODevice::WriteOnly));
        // Two channels of 16 bits at 44100 Hz make 176400 bytes a second, so 10584000 bytes last
        // 60 s. At 128 kb/s, 16000 bytes a second, that gives the 960000 bytes of MP3 the tests
        // expect.
        pcm_ = file(QStringLiteral("one minute.wav"));
        ASSERT_TRUE(wavtest::writeWav(pcm_, 1, 2, 44100, 16, 10584000));
        // One channel of 4 bits at 22050 Hz makes 11025 bytes a second, so this file lasts exactly
        // one second.
        adpcm_ = file(QStringLiteral("voice.wav"));
        ASSERT_TRUE(wavtest::writeWav(adpcm_, 2, 1, 22050, 4, 11025));
        text_ = file(QStringLiteral("notes.txt"));
        ASSERT_TRUE(wavtest::writeText(text_, "twelve bytes"));
        // Comes last: the page needs the current directory and the profile file in place when it
        // loads.
        startPage();
    }

    // Open menus go before the page they belong to, and the page goes while the relative profile
    // name still points into the temporary directory.
    void TearDown() override
    {
        closeMenus();
        page_.reset();
        QDir::setCurrent(previousDir_);
    }

    QString file(const QString &name) const { return dir_.filePath(name); }

    void startPage()
    {
        page_.reset(createDialog(300));
        ASSERT_NE(page_, nullptr);
        wavPage_ = new wav::WavPage(*page_, std::make_unique<ChosenFiles>(&choice_, &asked_));
        // As the MP3 page tells it when it loads after this page.
        wavPage_->load();
        wavPage_->setBitrate(128);
        list_ = findControl<ModelList>(page_.get(), kWavListId);
        ASSERT_NE(list_, nullptr);
        page_->move(0, 0);
        page_->resize(700, 420);
        page_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
    }

    // The page closes, then starts anew from the profile, and the stored
    // files' headers come in.
    void restartPage()
    {
        page_->page()->save();
        page_.reset();
        startPage();
        ASSERT_TRUE(QTest::qWaitFor([this] { return allRead(); }));
    }

    // Every row has its header read (a file that is no WAV file too).
    bool allRead() const
    {
        for (int row = 0; row < wavPage_->model().size(); ++row)
            if (fieldsOf(row).typeText.empty())
                return false;
        return true;
    }

    QStringList paths() const
    {
        QStringList shown;
        for (int row = 0; row < list_->rowCount(); ++row)
            shown << list_->model()->index(row, wav::WavTableModel::Filename).data().toString();
        return shown;
    }

    const WavInfo &fieldsOf(int index) const { return wavPage_->model().file(index); }
    // The icon the list shows for a row.
    QIcon iconOf(int row) const { return list_->iconOf(list_->model()->index(row, wav::WavTableModel::Icon), false); }
    QModelIndex cell(int row, int column) const { return list_->model()->index(row, column); }
    void setView(std::uint32_t attributes)
    {
        ContainerInfo info = list_->containerInfo();
        info.attributes = attributes;
        list_->setContainerInfo(info, CMA_FLWINDOWATTR);
        QApplication::processEvents();
    }

    // The choice is stored before the key is sent, because the page asks for it while it handles
    // Insert. An empty list plays a cancelled dialog.
    void addThroughDialog(const QStringList &files)
    {
        choice_ = files;
        QWidget *view = list_->currentView();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Insert);
    }

    // File i holds i + 1 seconds of sound, 176400 bytes each: track0.wav has 176400 bytes,
    // track2.wav 529200. The files go in with one dialog, so index and number agree in an empty
    // list.
    void addFiles(int count)
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const QString path = file(QStringLiteral("track%1.wav").arg(i));
            EXPECT_TRUE(wavtest::writeWav(path, 1, 2, 44100, 16, 176400 * std::uint32_t(i + 1)));
            files << path;
        }
        addThroughDialog(files);
    }

    // Null when no popup is open or when the open one is no QMenu.
    static QMenu *shownMenu() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

    // A loop, since closing a submenu can leave its parent as the active popup. The events are
    // then processed so that the page has seen the menus close.
    static void closeMenus()
    {
        while (QMenu *menu = shownMenu())
            menu->close();
        QApplication::processEvents();
    }

    // The click goes to the window handle, not to the widget: at window level Qt derives the
    // context menu event from the right button, while a click sent to a widget brings the bare
    // mouse events.
    void rightClick(const QPoint &listPoint)
    {
        QWidget *window = list_->window();
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, list_->mapTo(window, listPoint));
        QApplication::processEvents();
    }

    void rightClickRecord(int index) { rightClick(list_->rowTextRect(index).center()); }
    void rightClickBackground() { rightClick(QPoint(list_->width() - 30, list_->height() - 40)); }

    // Picks an item of the open menu with a real click. The item must be one of that menu's own
    // actions, because actionGeometry() gives an empty rectangle for any other and the click would
    // miss.
    static void choose(int itemId)
    {
        QMenu *menu = shownMenu();
        ASSERT_NE(menu, nullptr);
        QAction *action = findMenuItem(menu, itemId);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(menu->actions().contains(action));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    }

    void select(std::initializer_list<int> indexes)
    {
        for (const int i : indexes)
            list_->setRowSelected(i, true);
    }

    // Drags the data over a point of the shown view and drops it there, as
    // a file manager's drag arrives; true when the drag-over was accepted.
    bool dragAndDrop(const QMimeData &data, const QPoint &listPoint)
    {
        // The deepest child under the point is taken to be a viewport, whose parent is the view. A
        // point over something else, such as a scroll bar, ends in false with nothing sent.
        auto *view = qobject_cast<QAbstractItemView *>(list_->childAt(listPoint)->parentWidget());
        if (!view)
            return false;
        QWidget *viewport = view->viewport();
        // In the split view the pane under the point has its own origin, so the list's coordinates
        // are translated to its viewport.
        const QPointF at = viewport->mapFrom(list_, listPoint);
        // Enter has to come first: QApplication passes the later move and drop to the widget that
        // accepted the enter.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                              {});
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
        const bool accepted = move.isAccepted();
        // Taken from the move event, this is the action a drag source would be told of before the
        // drop.
        dropAction_ = move.dropAction();
        // Sent even after a refused move, so a test that expects a refusal also sees whether the
        // drop added something.
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &dropped);
        QApplication::processEvents();
        return accepted;
    }

    // The same spot rightClickBackground() uses, free as long as the records do not reach down to
    // it.
    QPoint backgroundPoint() const { return QPoint(list_->width() - 30, list_->height() - 40); }

    QTemporaryDir dir_;
    QString previousDir_;
    QString pcm_, adpcm_, text_;
    QStringList choice_;
    int asked_ = 0;
    std::unique_ptr<PageDialog> page_;
    wav::WavPage *wavPage_ = nullptr;
    ModelList *list_ = nullptr;
    Qt::DropAction dropAction_ = Qt::IgnoreAction;
};

TEST_F(WavPageTest, startsInSplitDetailsViewWithTheNineColumns)
{
    QStringList titles;
    const QAbstractItemModel *model = list_->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        titles << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_TRUE(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                    Qt::AlignHCenter)
            << column;
    }
    EXPECT_EQ(titles, (QStringList{"Icon", "Filename", "Type", "Size", "Bits", "Sample rate", "Channels", "Time",
                                   "Encoded size", "Progress"}));
    addThroughDialog({pcm_});
    for (int column : {wav::WavTableModel::Filename, wav::WavTableModel::Type, wav::WavTableModel::Time})
        EXPECT_FALSE(model->flags(cell(0, column)) & Qt::ItemIsEditable) << column;
    const ContainerInfo info = list_->containerInfo();
    EXPECT_EQ(info.attributes & (CV_DETAIL | CA_DETAILSVIEWTITLES | CV_ICON | CV_NAME),
              CV_DETAIL | CA_DETAILSVIEWTITLES);
    EXPECT_EQ(info.lastLeftField, 1);
    EXPECT_EQ(info.splitBar, 100);
}

// Two files of one name in two folders: the left pane grows to show where
// they differ, and with a wider list the whole paths.
TEST_F(WavPageTest, fileNamesThatDifferEarlyAreBothReadable)
{
    const QString a = file(QStringLiteral("a/clash.wav"));
    const QString b = file(QStringLiteral("b/clash.wav"));
    for (const QString &path : {a, b}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(wavtest::writeWav(path, 1, 2, 44100, 16, 176400));
    }
    addThroughDialog({a, b});
    QApplication::processEvents();
    QTableView *left = list_->leftPane();
    constexpr int kName = 1;
    // What the name column shows of a row: its text, cut at the left to the
    // room the style gives it, as the style draws it.
    const auto shown = [left](int row) {
        const QModelIndex index = left->model()->index(row, kName);
        QStyleOptionViewItem option;
        option.initFrom(left);
        option.rect = left->visualRect(index);
        option.textElideMode = left->textElideMode();
        option.text = index.data().toString();
        option.features |= QStyleOptionViewItem::HasDisplay;
        const int margin = left->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, left) + 1;
        const int room = left->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, left).width() - 2 * margin;
        return option.fontMetrics.elidedText(option.text, Qt::ElideLeft, room);
    };
    list_->resize(520, list_->height());
    QApplication::processEvents();
    EXPECT_TRUE(shown(0).endsWith(QStringLiteral("a/clash.wav"))) << shown(0).toStdString();
    EXPECT_TRUE(shown(1).endsWith(QStringLiteral("b/clash.wav"))) << shown(1).toStdString();
    const int narrow = left->width();

    list_->resize(2 * left->fontMetrics().horizontalAdvance(a) + 400, list_->height());
    QApplication::processEvents();
    EXPECT_GT(left->width(), narrow);
    EXPECT_EQ(shown(0), a);
    EXPECT_EQ(shown(1), b);
    // The split bar stays the least width the profile keeps.
    EXPECT_EQ(list_->containerInfo().splitBar, 100);
}

TEST_F(WavPageTest, insertKeyAddsTheChosenFilesInOrderWithTheirHeaders)
{
    addThroughDialog({pcm_, adpcm_, text_});
    EXPECT_EQ(asked_, 1);
    ASSERT_EQ(paths(), (QStringList{pcm_, adpcm_, text_}));

    const WavInfo &pcm = fieldsOf(0);
    EXPECT_EQ(pcm.typeText, "PCM");
    EXPECT_EQ(pcm.timeText, "1:00");
    EXPECT_EQ(pcm.size, 10584000u);
    EXPECT_EQ(pcm.mp3Size, 960000u);
    EXPECT_EQ(pcm.bits, 16u);
    EXPECT_EQ(pcm.sampleRate, 44100u);
    EXPECT_EQ(pcm.channels, 2u);

    const WavInfo &adpcm = fieldsOf(1);
    EXPECT_EQ(adpcm.typeText, "ADPCM");
    EXPECT_EQ(adpcm.timeText, "0:01");

    const WavInfo &text = fieldsOf(2);
    EXPECT_EQ(text.typeText, "Unknown");
    EXPECT_EQ(text.timeText, "N/A");
    EXPECT_EQ(text.size, 12u);
    EXPECT_EQ(text.mp3Size, 0u);

    EXPECT_EQ(iconImage(iconOf(0)), iconImage(resourceIcon(1002)));
    EXPECT_EQ(iconImage(iconOf(2)), iconImage(resourceIcon(1000)));

    // The columns show the fields.
    EXPECT_EQ(cell(0, 2).data().toString(), QStringLiteral("PCM"));
    EXPECT_EQ(cell(0, 3).data().toULongLong(), 10584000u);
    EXPECT_EQ(cell(0, 7).data().toString(), QStringLiteral("1:00"));
    EXPECT_EQ(cell(0, 8).data().toULongLong(), 960000u);
}

// The run's word on each file, in the details view's last column, for every
// record of the path.
TEST_F(WavPageTest, progressColumnShowsTheRunsTextPerFile)
{
    addFiles(3);
    QTableView *right = list_->rightPane();
    const int column = wav::WavTableModel::Progress;
    const auto cell = [right, column](int row) { return right->model()->index(row, column).data().toString(); };
    wavPage_->setProgress(paths()[1], QStringLiteral("42%"));
    wavPage_->setProgress(paths()[2], QStringLiteral("errorlevel 3"));
    EXPECT_EQ(cell(0), "");
    EXPECT_EQ(cell(1), "42%");
    EXPECT_EQ(cell(2), "errorlevel 3");
    wavPage_->setProgress(paths()[1], QStringLiteral("done"));
    EXPECT_EQ(cell(1), "done");
    wavPage_->clearProgress();
    EXPECT_EQ(cell(1), "");
    EXPECT_EQ(cell(2), "");
}

// A progress line redraws its file's row, and only it, also after files
// were added and removed around it.
TEST_F(WavPageTest, progressLineRedrawsTheRowOfItsFile)
{
    addFiles(4);
    QTableView *right = list_->rightPane();
    std::vector<int> redrawn;
    QObject::connect(right->model(), &QAbstractItemModel::dataChanged,
                     [&redrawn](const QModelIndex &from, const QModelIndex &to) {
                         for (int row = from.row(); row <= to.row(); ++row)
                             redrawn.push_back(row);
                     });
    const QString third = paths()[2];
    wavPage_->setProgress(third, QStringLiteral("42%"));
    EXPECT_EQ(redrawn, std::vector<int>{2});

    list_->model()->removeRows(0, 1);
    redrawn.clear();
    wavPage_->setProgress(third, QStringLiteral("done"));
    EXPECT_EQ(redrawn, std::vector<int>{1});

    list_->model()->removeRows(1, 1);
    redrawn.clear();
    wavPage_->setProgress(third, QStringLiteral("done"));
    EXPECT_TRUE(redrawn.empty());
    addThroughDialog({third});
    redrawn.clear();
    wavPage_->setProgress(third, QStringLiteral("10%"));
    EXPECT_EQ(redrawn, std::vector<int>{2});
    EXPECT_EQ(right->model()->index(2, wav::WavTableModel::Progress).data().toString(), "10%");
}

TEST_F(WavPageTest, addFromTheBackgroundMenuAndCancelAddsNothing)
{
    rightClickBackground();
    ASSERT_NE(shownMenu(), nullptr);
    // 274 is the menu over the background; a click on a record brings menu 271 instead.
    EXPECT_EQ(controlId(shownMenu()), 274);
    choice_ = {adpcm_};
    choose(401);
    EXPECT_EQ(paths(), QStringList{adpcm_});

    choice_.clear(); // the user cancels
    addThroughDialog({});
    // Once for the menu item and once for the cancelled dialog, which shows that the second call
    // did reach the chooser.
    EXPECT_EQ(asked_, 2);
    EXPECT_EQ(paths(), QStringList{adpcm_});
}

TEST_F(WavPageTest, deleteWithThreeSelectedFromTheMenuOfOneOfThem)
{
    addFiles(5);
    const QStringList all = paths();
    select({0, 2, 4});
    // Record 2 is itself selected, so the command covers the whole selection: 0, 2 and 4 go, 1 and
    // 3 stay.
    rightClickRecord(2);
    ASSERT_NE(shownMenu(), nullptr);
    EXPECT_EQ(controlId(shownMenu()), 271);
    choose(501);
    EXPECT_EQ(paths(), (QStringList{all[1], all[3]}));
    for (const QString &path : all)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString(); // only the entries go
}

TEST_F(WavPageTest, deleteFromTheMenuOfAnUnselectedRecordRemovesOnlyIt)
{
    addFiles(5);
    const QStringList all = paths();
    select({0, 2, 4});
    // Record 3 lies outside the selection, so the command takes it alone and the three selected
    // records stay.
    rightClickRecord(3);
    choose(501);
    EXPECT_EQ(paths(), (QStringList{all[0], all[1], all[2], all[4]}));
}

TEST_F(WavPageTest, deleteKeyRemovesTheCursoredRecordOrTheSelection)
{
    addFiles(6);
    const QStringList all = paths();
    QWidget *view = list_->currentView();
    view->setFocus();

    // Cursor on an unselected record: only it goes.
    select({0, 1});
    list_->setCurrentRow(4);
    list_->setRowSelected(4, false);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(paths(), (QStringList{all[0], all[1], all[2], all[3], all[5]}));

    // Cursor on one of three selected records: all three go.
    list_->setAllSelected(false);
    select({0, 2, 3});
    list_->setCurrentRow(2);
    ASSERT_TRUE(list_->isRowSelected(2));
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(paths(), (QStringList{all[1], all[5]}));
}

// Rows selected here and there in their dozens go in one pass; the cursor is
// left where the first of them was, as after removing one run of rows.
TEST_F(WavPageTest, deleteKeyRemovesAScatteredSelectionInOnePass)
{
    const int count = 2 * int(wav::WavTableModel::kRunsTold) + 10;
    addFiles(count);
    const QStringList all = paths();
    QWidget *view = list_->currentView();
    view->setFocus();
    QStringList left;
    for (int row = 0; row < count; ++row) {
        if (row % 2 == 1 && row >= 3)
            list_->setRowSelected(row, true);
        else
            left << all[row];
    }
    list_->setCurrentRow(5);
    QSignalSpy resets(list_->model(), &QAbstractItemModel::modelReset);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(paths(), left);
    EXPECT_EQ(list_->currentRow(), 3);
    EXPECT_TRUE(list_->selectedRows().empty());
}

TEST_F(WavPageTest, dropOfLocalFilesAddsThemAtTheEnd)
{
    addThroughDialog({pcm_});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(text_), QUrl::fromLocalFile(adpcm_)});
    EXPECT_TRUE(dragAndDrop(data, backgroundPoint()));
    EXPECT_NE(dropAction_, Qt::MoveAction); // the files stay where they are
    ASSERT_EQ(paths(), (QStringList{pcm_, text_, adpcm_}));
    EXPECT_EQ(fieldsOf(1).typeText, "Unknown");
    EXPECT_EQ(fieldsOf(1).timeText, "N/A");
    EXPECT_EQ(fieldsOf(1).size, 12u);
    EXPECT_EQ(iconImage(iconOf(1)), iconImage(resourceIcon(1000)));
    EXPECT_EQ(fieldsOf(2).typeText, "ADPCM");
    EXPECT_TRUE(QFileInfo::exists(text_));
}

// Insert and drops take files only, each once; a folder or a missing file is
// named on the error line. A named pipe is no file either.
TEST_F(WavPageTest, onlyExistingFilesAreAddedAndEachOnce)
{
    std::vector<QString> errors;
    // Keeps what follows the first ". ", so "lead. /tmp/x was not added" becomes "/tmp/x was not
    // added" and the lead-in of the error line does not matter.
    report::attachLines([](const QString &) {},
                        [&errors](const QString &text) { errors.push_back(text.section(QStringLiteral(". "), 1)); });
    const QString folder = file(QStringLiteral("a folder.wav"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = file(QStringLiteral("gone.wav"));
    const QString fifo = file(QStringLiteral("pipe.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // pcm_ comes twice in one choice and again in the drop below. Repeats are passed over
    // silently: the expected errors name the folder, the missing file and the pipe, and no
    // duplicate.
    addThroughDialog({pcm_, folder, missing, pcm_});
    EXPECT_EQ(paths(), QStringList{pcm_});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(pcm_), QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(adpcm_),
                  QUrl::fromLocalFile(adpcm_)});
    EXPECT_TRUE(dragAndDrop(data, backgroundPoint()));
    EXPECT_EQ(paths(), (QStringList{pcm_, adpcm_}));
    // The handler writes into the local vector, so it is detached before that vector goes out of
    // scope.
    report::detachLines();

    EXPECT_EQ(errors, (std::vector<QString>{folder + QStringLiteral(" was not added: it is not a file."),
                                            missing + QStringLiteral(" was not added: it does not exist."),
                                            fifo + QStringLiteral(" was not added: it is not a file.")}));
}

// A name that is no UTF-8 (Latin-1 "é", the byte 0xE9) is kept as the
// system's bytes: its header is read, it is shown with a replacement
// character, and the profile gives it back byte for byte, while the UTF-8
// names beside it stay readable texts.
TEST_F(WavPageTest, aNameThatIsNoUtf8IsKeptByteForByte)
{
    const std::string latin1 = QFile::encodeName(dir_.path()).toStdString() + "/latin1 \xe9 byte.wav";
    const std::string latin1Too = QFile::encodeName(dir_.path()).toStdString() + "/latin1 \xe8 byte.wav";
    for (const std::string &name : {latin1, latin1Too}) {
        ASSERT_TRUE(wavtest::writeWav(pcm_, 1, 2, 44100, 16, 10584000));
        ASSERT_EQ(std::rename(QFile::encodeName(pcm_).constData(), name.c_str()), 0);
    }
    ASSERT_TRUE(wavtest::writeWav(pcm_, 1, 2, 44100, 16, 10584000));
    const auto uriOf = [](const std::string &path) {
        return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
    };

    for (const bool alone : {true, false}) {
        SCOPED_TRACE(alone ? "alone" : "beside UTF-8 names");
        list_->model()->removeRows(0, list_->rowCount());
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"),
                     alone ? uriOf(latin1) : uriOf(latin1) + uriOf(pcm_.toStdString()) + uriOf(latin1Too));
        ASSERT_TRUE(dragAndDrop(data, backgroundPoint()));
        const std::vector<std::string> expected =
            alone ? std::vector<std::string>{latin1} : std::vector<std::string>{latin1, pcm_.toStdString(), latin1Too};
        ASSERT_EQ(wavPage_->filePaths(), expected);
        EXPECT_EQ(paths().front(), dir_.path() + QStringLiteral("/latin1 \ufffd byte.wav"));
        EXPECT_EQ(fieldsOf(0).typeText, "PCM");
        EXPECT_EQ(fieldsOf(0).timeText, "1:00");

        restartPage();
        EXPECT_EQ(wavPage_->filePaths(), expected);
        EXPECT_EQ(fieldsOf(0).typeText, "PCM");
        QFile ini(QStringLiteral("QUENDRIL.INI"));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        EXPECT_TRUE(text.contains("@ByteArray(")) << text.constData();
        if (!alone) {
            EXPECT_TRUE(text.contains(", " + QFile::encodeName(pcm_) + ", @ByteArray(")) << text.constData();
        }
    }
    // The temporary directory cannot remove names that are no UTF-8.
    for (const std::string &name : {latin1, latin1Too})
        EXPECT_EQ(std::remove(name.c_str()), 0);
}

// The keys the view submenu shows for Select all and Deselect all work.
TEST_F(WavPageTest, ctrlSlashAndCtrlBackslashSelectAndDeselectAll)
{
    addThroughDialog({pcm_, adpcm_, text_});
    QWidget *view = list_->currentView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(list_->selectedRows(), (std::vector<int>{0, 1, 2}));
    QTest::keyClick(view, Qt::Key_Backslash, Qt::ControlModifier);
    EXPECT_TRUE(list_->selectedRows().empty());
    // Keyboards that need Shift for "/" give Ctrl+Shift.
    QTest::keyClick(view, Qt::Key_Slash, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(list_->selectedRows(), (std::vector<int>{0, 1, 2}));
    // Ctrl+A of the stock views selects all too.
    QTest::keyClick(view, Qt::Key_Backslash, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list_->selectedRows(), (std::vector<int>{0, 1, 2}));
}

TEST_F(WavPageTest, dropIsRefusedWithANonFileItem)
{
    addThroughDialog({pcm_});

    QMimeData mixed;
    mixed.setUrls({QUrl::fromLocalFile(adpcm_), QUrl(QStringLiteral("https://example.org/song.wav"))});
    EXPECT_FALSE(dragAndDrop(mixed, backgroundPoint()));
    EXPECT_EQ(paths(), QStringList{pcm_});

    QMimeData plainText;
    plainText.setText(adpcm_);
    EXPECT_FALSE(dragAndDrop(plainText, backgroundPoint()));
    EXPECT_EQ(paths(), QStringList{pcm_});

    QMimeData onto;
    onto.setText(adpcm_);
    EXPECT_FALSE(dragAndDrop(onto, list_->rowTextRect(0).center()));
    EXPECT_EQ(paths(), QStringList{pcm_});
}

// As a file manager's folder takes a drop anywhere on it: dropped on a file
// of the list, in either details pane or in the icon view, the files go
// before it; a file listed already stays where it is.
TEST_F(WavPageTest, dropOntoAFileAddsTheFilesBeforeIt)
{
    const QString more = file(QStringLiteral("more.wav"));
    const QString last = file(QStringLiteral("last.wav"));
    ASSERT_TRUE(wavtest::writeWav(more, 1, 2, 44100, 16, 176400));
    ASSERT_TRUE(wavtest::writeWav(last, 1, 2, 44100, 16, 176400));
    addThroughDialog({pcm_, adpcm_});

    // The file name in the left pane of the details view.
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(text_), QUrl::fromLocalFile(pcm_)});
    EXPECT_TRUE(dragAndDrop(text, list_->rowTextRect(1).center()));
    EXPECT_NE(dropAction_, Qt::MoveAction);
    ASSERT_EQ(paths(), (QStringList{pcm_, text_, adpcm_}));
    EXPECT_EQ(fieldsOf(1).typeText, "Unknown");

    // A cell of the right pane, on the first row.
    QWidget *right = list_->rightPane();
    const QPoint firstRow(right->mapTo(list_, QPoint(right->width() / 2, 0)).x(), list_->rowTextRect(0).center().y());
    QMimeData front;
    front.setUrls({QUrl::fromLocalFile(more)});
    EXPECT_TRUE(dragAndDrop(front, firstRow));
    ASSERT_EQ(paths(), (QStringList{more, pcm_, text_, adpcm_}));

    // The icon view.
    setView((list_->viewAttributes() & ~CV_DETAIL) | CV_ICON);
    QMimeData icon;
    icon.setUrls({QUrl::fromLocalFile(last)});
    EXPECT_TRUE(dragAndDrop(icon, list_->rowTextRect(3).center()));
    EXPECT_EQ(paths(), (QStringList{more, pcm_, text_, last, adpcm_}));
}

TEST_F(WavPageTest, profileKeepsTheListAndTheViewAndReadsHeadersAgain)
{
    addThroughDialog({pcm_, adpcm_, text_});
    rightClickBackground();
    choose(706); // mini icons on
    bool mini = true;
    listViewCommand(list_, 703, mini); // as the view submenu does
    const std::uint32_t attributes = list_->viewAttributes();
    ASSERT_TRUE(attributes & CV_MINI);

    // The file changes while the program is not running.
    ASSERT_TRUE(wavtest::writeWav(pcm_, 1, 1, 8000, 8, 8000 * 90));
    restartPage();

    EXPECT_EQ(paths(), (QStringList{pcm_, adpcm_, text_}));
    EXPECT_EQ(list_->viewAttributes(), attributes);
    EXPECT_EQ(fieldsOf(0).timeText, "1:30");
    EXPECT_EQ(fieldsOf(0).channels, 1u);
    EXPECT_EQ(fieldsOf(1).typeText, "ADPCM");
    // The mini-icons flag came back with the view: the check mark shows it.
    rightClickBackground();
    ASSERT_NE(shownMenu(), nullptr);
    EXPECT_TRUE(findMenuItem(shownMenu(), 706)->isChecked());
    closeMenus();

    // The list as a list of texts, the view as named keys.
    QFile file(QStringLiteral("QUENDRIL.INI"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const QByteArray list = "WavList=" + (pcm_ + QStringLiteral(", ") + adpcm_ + QStringLiteral(", ") + text_).toUtf8();
    for (const QByteArray &line :
         {list, QByteArray("ContainerInfo\\View=icon"), QByteArray("ContainerInfo\\MiniIcons=true"),
          QByteArray("ContainerInfo\\SplitBar=100"), QByteArray("ContainerInfo\\LastLeftField=1")})
        EXPECT_TRUE(text.contains(line + '\n')) << line.constData() << " in\n" << text.constData();
    EXPECT_FALSE(text.contains("@ByteArray")) << text.constData();
}

// Counts the paint events a widget gets.
class Paints final : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;
};

TEST_F(WavPageTest, storedListIsPaintedBeforeItsHeadersAreReadAndFilledAsTheyCome)
{
    // A named pipe with no writer: reading it would wait for good.
    const QString pipe = file(QStringLiteral("pipe.wav"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    addThroughDialog({pcm_, adpcm_, text_});
    page_->page()->save();
    // The header reader's one thread is held until the page is on screen.
    std::binary_semaphore go(0);
    wav::wavInfoPool().start([&go] { go.acquire(); });
    {
        Profile profile(QStringLiteral("QUENDRIL.INI"));
        QStringList files = profile.readList("WAV", "WavList");
        files.insert(1, pipe);
        profile.writeList("WAV", "WavList", files);
    }
    page_.reset();
    startPage();

    Paints paints;
    QWidget *viewport = qobject_cast<QAbstractItemView *>(list_->currentView())->viewport();
    viewport->installEventFilter(&paints);
    viewport->update();
    const bool painted = QTest::qWaitFor([&paints] { return paints.count > 0; });
    const QStringList listed = paths();
    const bool unread = list_->rowCount() == 4 && fieldsOf(0).typeText.empty() && fieldsOf(0).size == 0;
    go.release();
    ASSERT_TRUE(painted);
    EXPECT_EQ(listed, (QStringList{pcm_, pipe, adpcm_, text_}));
    EXPECT_TRUE(unread);

    ASSERT_TRUE(QTest::qWaitFor([this] { return allRead(); }));
    EXPECT_EQ(fieldsOf(0).typeText, "PCM");
    EXPECT_EQ(fieldsOf(0).size, 10584000u);
    EXPECT_EQ(fieldsOf(0).timeText, "1:00");
    EXPECT_EQ(fieldsOf(0).mp3Size, 960000u); // at the bitrate told after the load
    EXPECT_TRUE(fieldsOf(0).isWav);
    EXPECT_EQ(fieldsOf(1).typeText, "Unknown"); // the pipe, never waited on
    EXPECT_EQ(fieldsOf(1).size, 0u);
    EXPECT_EQ(fieldsOf(2).typeText, "ADPCM");
    EXPECT_EQ(fieldsOf(2).timeText, "0:01");
    EXPECT_EQ(fieldsOf(3).typeText, "Unknown");
    EXPECT_EQ(fieldsOf(3).size, 12u);
    EXPECT_EQ(iconImage(iconOf(0)), iconImage(resourceIcon(1002)));
    viewport->removeEventFilter(&paints);
}

// The reads wait for the window's first frame, but not for good.
TEST_F(WavPageTest, aPageNeverShownGetsItsHeadersAll)
{
    addThroughDialog({pcm_, text_});
    page_->page()->save();
    page_.reset();
    page_.reset(createDialog(300));
    wavPage_ = new wav::WavPage(*page_, std::make_unique<ChosenFiles>(&choice_, &asked_));
    wavPage_->load();
    list_ = findControl<ModelList>(page_.get(), kWavListId);
    ASSERT_NE(list_, nullptr);
    ASSERT_EQ(list_->rowCount(), 2);
    ASSERT_TRUE(QTest::qWaitFor([this] { return allRead(); }));
    EXPECT_EQ(fieldsOf(0).timeText, "1:00");
    EXPECT_EQ(fieldsOf(1).size, 12u);
    EXPECT_FALSE(page_->isVisible());
}

TEST_F(WavPageTest, pageClosedWhileItsHeadersAreReadGetsNone)
{
    addFiles(50);
    page_->page()->save();
    std::binary_semaphore go(0);
    wav::wavInfoPool().start([&go] { go.acquire(); });
    page_.reset();
    startPage();
    page_.reset(); // before a header was read
    go.release();
    wav::wavInfoPool().waitForDone();
    QApplication::processEvents(); // a slice handed back would land now
    startPage();
    ASSERT_TRUE(QTest::qWaitFor([this] { return allRead(); }));
    EXPECT_EQ(list_->rowCount(), 50);
    EXPECT_EQ(fieldsOf(49).size, 176400u * 50);
}

TEST_F(WavPageTest, missingFileAtStartIsListedWithSizeZero)
{
    addThroughDialog({pcm_, adpcm_});
    QFile::remove(pcm_);
    restartPage();
    ASSERT_EQ(paths(), (QStringList{pcm_, adpcm_}));
    EXPECT_EQ(fieldsOf(0).typeText, "Unknown");
    EXPECT_EQ(fieldsOf(0).size, 0u);
}

TEST_F(WavPageTest, longListIsKeptWhole)
{
    // Far more than 32767 bytes of paths.
    QStringList files;
    // The 120 letters alone make 48000 bytes over 400 paths.
    const QString longName = QString(120, QLatin1Char('x'));
    for (int i = 0; i < 400; ++i) {
        files << file(QStringLiteral("%1-%2.wav").arg(longName).arg(i));
        ASSERT_TRUE(wavtest::writeText(files.back(), "x"));
    }
    addThroughDialog(files);
    restartPage();
    EXPECT_EQ(paths(), files);
}

TEST_F(WavPageTest, emptyListDeletesTheKeyAndStartsEmpty)
{
    addThroughDialog({pcm_});
    restartPage();
    ASSERT_EQ(paths(), QStringList{pcm_});
    list_->setCurrentRow(0);
    list_->currentView()->setFocus();
    QTest::keyClick(list_->currentView(), Qt::Key_Delete);
    ASSERT_TRUE(paths().isEmpty());
    restartPage();
    EXPECT_TRUE(paths().isEmpty());
    QSettings profile(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
    EXPECT_FALSE(profile.contains(QStringLiteral("WAV/WavList")));
    EXPECT_TRUE(profile.contains(QStringLiteral("WAV/ContainerInfo/View")));
}

TEST_F(WavPageTest, badContainerInfoIsIgnored)
{
    {
        // The block ends the QSettings object, which writes its changes out before the restart.
        QSettings profile(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
        profile.setValue(QStringLiteral("WAV/ContainerInfo"), QByteArray(40, '\x04')); // an old record of another size
    }
    restartPage();
    EXPECT_EQ(list_->viewAttributes() & (CV_DETAIL | CV_ICON), CV_DETAIL);
    {
        QSettings profile(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
        profile.setValue(QStringLiteral("WAV/ContainerInfo/View"), QStringLiteral("icons"));
        profile.setValue(QStringLiteral("WAV/ContainerInfo/SplitBar"), 99999);
    }
    restartPage();
    EXPECT_EQ(list_->viewAttributes() & (CV_DETAIL | CV_ICON), CV_DETAIL);
    EXPECT_EQ(list_->containerInfo().splitBar, 100);
}

TEST_F(WavPageTest, mp3SizesFollowTheBitrate)
{
    addThroughDialog({pcm_, adpcm_, text_});
    ASSERT_EQ(fieldsOf(0).mp3Size, 960000u);

    wavPage_->setBitrate(0); // "Default"
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fieldsOf(i).mp3Size, 0u) << i;

    wavPage_->setBitrate(64);
    EXPECT_EQ(fieldsOf(0).mp3Size, 480000u);
    EXPECT_EQ(fieldsOf(1).mp3Size, 8000u); // ADPCM: one second at its byte rate
    EXPECT_EQ(fieldsOf(2).mp3Size, 0u);

    // Files added later are sized at the bitrate told last.
    const QString later = file(QStringLiteral("later.wav"));
    ASSERT_TRUE(QFile::copy(pcm_, later));
    addThroughDialog({later});
    ASSERT_EQ(list_->rowCount(), 4);
    EXPECT_EQ(fieldsOf(3).mp3Size, 480000u);
}

// Files are dragged out of every view, copied: the list keeps them.
TEST_F(WavPageTest, filesAreDraggedOutAsCopies)
{
    addThroughDialog({pcm_, adpcm_});
    for (QAbstractItemView *view :
         std::initializer_list<QAbstractItemView *>{list_->itemsView(), list_->leftPane(), list_->rightPane()}) {
        EXPECT_TRUE(view->dragEnabled());
        EXPECT_EQ(view->dragDropMode(), QAbstractItemView::DragDrop);
        EXPECT_EQ(view->defaultDropAction(), Qt::CopyAction);
    }
    // Dropped back onto the list, they are listed already: nothing changes.
    const std::unique_ptr<QMimeData> dragged(
        list_->model()->mimeData({cell(0, wav::WavTableModel::Filename), cell(1, wav::WavTableModel::Filename)}));
    ASSERT_NE(dragged, nullptr);
    EXPECT_TRUE(dragAndDrop(*dragged, backgroundPoint()));
    EXPECT_EQ(paths(), (QStringList{pcm_, adpcm_}));
}

// A path is never edited: Shift+F9 opens no editor on it, and it stays.
TEST_F(WavPageTest, shiftF9EditIsRefusedAndThePathStays)
{
    addThroughDialog({pcm_});
    list_->setCurrentRow(0);
    list_->currentView()->setFocus();
    QTest::keyClick(list_->currentView(), Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_FALSE(list_->isEditing());
    QTest::keyClicks(list_->currentView(), QStringLiteral("other"));
    QTest::keyClick(list_->currentView(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(paths(), QStringList{pcm_});
}

} // namespace
