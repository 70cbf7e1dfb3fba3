// The WAV list's table model with 5,000 and 20,000 files, shown by the program's list
// (ModelList: a QListView and two QTableViews on one selection model) in its
// split details view, beside the same model shown by two stock QTableViews
// split the same way,
// as a Qt program shows a table: insert, walk, select all, scattered
// selections, scroll, collect the paths, remove. Each step runs the event
// loop afterwards until nothing is left to do, so layout and painting are
// counted too.
#include "ui/lists/modelList.h"
#include "wav/wavTableModel.h"

#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Until nothing is left to do: a view lays its items out on a zero timer and
// paints after that, so one turn of the loop would leave its paint out.
void settle()
{
    QEventLoop loop;
    for (int turn = 0; turn < 20 && loop.processEvents(); ++turn) {
    }
}

double millisecondsOf(const std::function<void()> &work)
{
    settle();
    const auto start = std::chrono::steady_clock::now();
    work();
    settle();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Row {
    const char *step;
    double list;
    double bare;
};

std::vector<WavInfo> files(int count)
{
    std::vector<WavInfo> result(std::size_t(count), WavInfo{});
    for (int i = 0; i < count; ++i) {
        WavInfo &info = result[std::size_t(i)];
        info.path = "/music/Artist - Album - " + std::to_string(i) + " Title of the track.wav";
        info.isWav = true;
        info.typeText = "PCM";
        info.timeText = "3:07";
        info.size = std::uint32_t(i) * 2352u;
        info.channels = 2;
        info.bits = 16;
        info.sampleRate = 44100;
    }
    return result;
}

// Every other row, as one selection.
QItemSelection everyOther(const QAbstractItemModel &model)
{
    QItemSelection picked;
    for (int row = 0; row < model.rowCount(); row += 2)
        picked.select(model.index(row, 0), model.index(row, model.columnCount() - 1));
    return picked;
}

std::vector<int> selectedRows(const QItemSelectionModel &selection)
{
    std::vector<int> rows;
    for (const QModelIndex &index : selection.selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// Each step with count files in the program's list and in a bare table.
std::vector<Row> measureAt(int count, const QIcon &icon, std::size_t &sink)
{
    wav::WavTableModel listModel;
    ModelList list;
    list.setModel(&listModel, wav::WavTableModel::Filename);
    list.setIcons(wav::WavTableModel::Icon, [&icon](const QModelIndex &) { return icon; });
    ContainerInfo info;
    info.attributes = CV_DETAIL | CA_DETAILSVIEWTITLES;
    info.lastLeftField = wav::WavTableModel::Filename;
    info.splitBar = 200;
    list.setContainerInfo(info, CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR);
    list.resize(900, 600);
    list.show();

    wav::WavTableModel bareModel;
    // The baseline shows what the list's split details view shows, as a Qt
    // program would: two stock table views side by side in a splitter, on
    // one selection model, the names on the left, the other columns on the
    // right, scrolling together.
    QSplitter bare;
    auto *bareLeft = new QTableView(&bare);
    auto *bareRight = new QTableView(&bare);
    for (QTableView *pane : {bareLeft, bareRight}) {
        pane->setModel(&bareModel);
        pane->setSelectionMode(QAbstractItemView::ExtendedSelection);
        pane->setSelectionBehavior(QAbstractItemView::SelectRows);
        pane->verticalHeader()->hide();
    }
    QItemSelectionModel *own = bareRight->selectionModel();
    bareRight->setSelectionModel(bareLeft->selectionModel());
    delete own;
    for (int column = 0; column < bareModel.columnCount(); ++column) {
        const bool name = column <= wav::WavTableModel::Filename;
        bareLeft->setColumnHidden(column, !name);
        bareRight->setColumnHidden(column, name);
    }
    bareLeft->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QObject::connect(bareRight->verticalScrollBar(), &QScrollBar::valueChanged, bareLeft->verticalScrollBar(),
                     &QScrollBar::setValue);
    bare.setSizes({200, 700});
    bare.resize(900, 600);
    bare.show();
    QTableView &table = *bareRight;
    QApplication::processEvents();

    std::vector<Row> rows;

    {
        // Five times each, taking turns at going first (the first insert of
        // a process also pays for growing the heap); the median of each.
        std::vector<double> listTimes, bareTimes;
        for (int round = 0; round < 5; ++round) {
            listModel.removeRows(0, listModel.rowCount());
            bareModel.removeRows(0, bareModel.rowCount());
            const auto timeList = [&] {
                listTimes.push_back(millisecondsOf([&] { listModel.insertFiles(-1, files(count)); }));
            };
            const auto timeBare = [&] {
                bareTimes.push_back(millisecondsOf([&] { bareModel.insertFiles(-1, files(count)); }));
            };
            if (round % 2 == 0) {
                timeList();
                timeBare();
            } else {
                timeBare();
                timeList();
            }
        }
        std::sort(listTimes.begin(), listTimes.end());
        std::sort(bareTimes.begin(), bareTimes.end());
        rows.push_back({"insert (one block)", listTimes[2], bareTimes[2]});
    }

    const auto walk = [&sink](const wav::WavTableModel &model) {
        for (int row = 0; row < model.size(); ++row)
            sink += model.file(row).path.size() + model.file(row).size;
    };
    rows.push_back(
        {"walk in list order", millisecondsOf([&] { walk(listModel); }), millisecondsOf([&] { walk(bareModel); })});

    rows.push_back(
        {"select all", millisecondsOf([&] { list.setAllSelected(true); }), millisecondsOf([&] { table.selectAll(); })});
    rows.push_back({"deselect all", millisecondsOf([&] { list.setAllSelected(false); }),
                    millisecondsOf([&] { table.clearSelection(); })});
    rows.push_back(
        {"select every other row",
         millisecondsOf([&] { list.selectionModel()->select(everyOther(listModel), QItemSelectionModel::Select); }),
         millisecondsOf([&] { table.selectionModel()->select(everyOther(bareModel), QItemSelectionModel::Select); })});
    rows.push_back({"walk the selected rows", millisecondsOf([&] {
                        for (int row : list.selectedRows())
                            sink += listModel.file(row).size;
                    }),
                    millisecondsOf([&] {
                        for (int row : selectedRows(*table.selectionModel()))
                            sink += bareModel.file(row).size;
                    })});

    const auto paths = [&sink](const wav::WavTableModel &model) {
        std::vector<std::string> texts;
        for (int row = 0; row < model.size(); ++row)
            texts.push_back(wav::displayPath(model.file(row)).toStdString());
        sink += texts.size();
    };
    rows.push_back(
        {"the paths as shown", millisecondsOf([&] { paths(listModel); }), millisecondsOf([&] { paths(bareModel); })});

    // Page by page from the top to the bottom, each page painted.
    const auto scrollThrough = [](QAbstractScrollArea &area) {
        QScrollBar *bar = area.verticalScrollBar();
        for (int value = bar->minimum(); value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
            bar->setValue(value);
            area.viewport()->repaint();
        }
        bar->setValue(bar->minimum());
    };
    rows.push_back({"scroll through, painting each page", millisecondsOf([&] { scrollThrough(*list.rightPane()); }),
                    millisecondsOf([&] { scrollThrough(table); })});

    // Every other row selected, removed from the end as runs.
    // As the WAV page's Delete does: thousands of runs of rows in one pass.
    rows.push_back({"remove every other row", millisecondsOf([&] { listModel.removeRowSet(list.selectedRows()); }),
                    millisecondsOf([&] { bareModel.removeRowSet(selectedRows(*table.selectionModel())); })});

    // The conversion run's way: a finished file leaves the list by its path,
    // one after the other.
    const auto removeByPath = [](wav::WavTableModel &model) {
        while (model.size() > 0) {
            const int row = model.rowOf(model.file(0).path);
            model.removeRows(row, 1);
        }
    };
    rows.push_back({"remove each by its path", millisecondsOf([&] { removeByPath(listModel); }),
                    millisecondsOf([&] { removeByPath(bareModel); })});

    return rows;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::darkCyan);
    const QIcon icon(pixmap);
    // Two sizes, the second four times the first: each step's time per file
    // at the larger against the smaller tells whether it grows linearly.
    const int small = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
    const int large = 4 * small;

    std::size_t sink = 0;
    const std::vector<Row> first = measureAt(small, icon, sink);
    const std::vector<Row> second = measureAt(large, icon, sink);
    double worst = 0, steepest = 0;
    for (const auto &[count, rows] : {std::pair{small, &first}, std::pair{large, &second}}) {
        std::printf("%-34s %12s %12s %8s\n", (std::to_string(count) + " files").c_str(), "list ms", "bare ms", "ratio");
        for (const Row &row : *rows) {
            const double ratio = row.bare > 0 ? row.list / row.bare : 0;
            // A step of a few hundredths of a millisecond is the clock's.
            if (row.bare >= 0.1)
                worst = std::max(worst, ratio);
            std::printf("%-34s %12.2f %12.2f %8.2f\n", row.step, row.list, row.bare, ratio);
        }
    }
    std::printf("%-34s %12s %12s\n", "per file, 4x the files", "list", "bare");
    for (std::size_t i = 0; i < first.size(); ++i) {
        const auto growth = [&](double a, double b) { return a > 0.05 ? b / a / 4 : 0.0; };
        const double list = growth(first[i].list, second[i].list);
        // Steps of a few hundredths of a millisecond say nothing of growth.
        if (first[i].list > 0.05)
            steepest = std::max(steepest, list);
        std::printf("%-34s %12.2f %12.2f\n", first[i].step, list, growth(first[i].bare, second[i].bare));
    }
    std::printf("worst ratio %.2f (target: within 2x); steepest growth per file %.2f (1.00: linear)\n", worst,
                steepest);
    return sink == 0 ? 1 : 0;
}
