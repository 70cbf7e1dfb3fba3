// The list widget with 10,000 records, shown in its split details view,
// beside a bare QStandardItemModel shown in one QTreeView doing the same
// work: insert, walk, select, collect the texts, remove. Each step runs the
// event loop afterwards, so layout and painting are counted too.
#include "app/conversionControl.h"
#include "ui/lists/listWidget.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 10000;
constexpr int kColumns = 6;

// The values each list record carries beside its text and icon; the column getters and the timed
// walks read them back.
struct BenchFields {
    std::uint32_t number;
    std::uint32_t size;
};

// The first processEvents handles what earlier steps left queued, so it isn't charged to this one;
// the second brings the layout and painting that work caused inside the measured time.
double millisecondsOf(const std::function<void()> &work)
{
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    work();
    QApplication::processEvents();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One line of the printed table: the same step timed on the list widget and on the bare model, in
// milliseconds.
struct Row {
    const char *step;
    double widget;
    double bare;
};

// The six columns have the order and contents of the items in bareRow, so both views show the same
// table. Type and Time are constants; Track # and Size come from the record's fields.
std::vector<ListColumn> benchColumns()
{
    std::vector<ListColumn> columns;
    columns.push_back(ListColumn::iconColumn("Icon"));
    columns.push_back(ListColumn::textColumn("Filename"));
    columns.push_back(ListColumn::field<BenchFields>("Track #", ListColumn::Kind::Number,
                                                     [](const BenchFields &f) { return f.number; }));
    columns.push_back(ListColumn::field<BenchFields>("Type", ListColumn::Kind::Text,
                                                     [](const BenchFields &) { return QStringLiteral("Audio"); }));
    columns.push_back(ListColumn::field<BenchFields>("Time", ListColumn::Kind::Text,
                                                     [](const BenchFields &) { return QStringLiteral("3:07"); }));
    columns.push_back(
        ListColumn::field<BenchFields>("Size", ListColumn::Kind::Number, [](const BenchFields &f) { return f.size; }));
    return columns;
}

// The number is padded to five digits, so 42 gives "00042" and all the names are equally long.
QString nameOf(int i)
{
    return QStringLiteral("Artist - Album - %1 Title of the track").arg(i, 5, 10, QLatin1Char('0'));
}

// Builds a full set of records that the list can take over. Record i gets the number i + 1 and the
// size i * 2352, the same values bareRow stores.
ListRecords widgetRecords(const QIcon &icon)
{
    ListRecords records = ListWidget::allocateRecords<BenchFields>(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        ListRecord &r = *records[std::size_t(i)];
        r.text = nameOf(i);
        r.icon = icon;
        *r.fields<BenchFields>() = {std::uint32_t(i + 1), std::uint32_t(i) * 2352u};
    }
    return records;
}

// The items belong to the model once appendRow has taken the row. The timed steps read the name
// from column 1 and the number from column 2, so the order here matters.
QList<QStandardItem *> bareRow(int i, const QIcon &icon)
{
    auto *iconItem = new QStandardItem;
    iconItem->setIcon(icon);
    auto *number = new QStandardItem;
    // Stored as an integer, not as text, so the walks read the number back without parsing a
    // string.
    number->setData(i + 1, Qt::DisplayRole);
    auto *size = new QStandardItem;
    size->setData(i * 2352, Qt::DisplayRole);
    return {iconItem, new QStandardItem(nameOf(i)), number, new QStandardItem("Audio"), new QStandardItem("3:07"),
            size};
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform when constructed. A platform set
    // by the caller is kept; otherwise no display is needed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::darkCyan);
    const QIcon icon(pixmap);

    ListWidget list;
    list.setColumns(benchColumns());
    ContainerInfo info;
    info.attributes = CV_DETAIL | CA_DETAILSVIEWTITLES;
    info.lastLeftField = 1;
    info.splitBar = 200;
    list.setContainerInfo(info, CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR);
    list.resize(900, 600);
    list.show();

    QStandardItemModel model(0, kColumns);
    QTreeView tree;
    tree.setModel(&model);
    tree.setRootIsDecorated(false);
    // Lets the tree take one row's height for all instead of measuring each of the 10000.
    tree.setUniformRowHeights(true);
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree.setSelectionBehavior(QAbstractItemView::SelectRows);
    tree.resize(900, 600);
    tree.show();
    // The first showing of both windows is paid for here, before a step is timed.
    QApplication::processEvents();

    std::vector<Row> rows;
    // Gathers what the walks read and decides the exit code, so the compiler can't drop the loops
    // as having no effect.
    std::size_t sink = 0;

    {
        // The records are made before the clock starts, so the list's time covers the insertion
        // alone; the model's time includes creating its items.
        ListRecords records = widgetRecords(icon);
        const double widget = millisecondsOf([&] { list.insertRecords(std::move(records)); });
        const double bare = millisecondsOf([&] {
            for (int i = 0; i < kRecords; ++i)
                model.appendRow(bareRow(i, icon));
        });
        rows.push_back({"insert 10000 (block / appendRow)", widget, bare});
    }

    // The values in braces are evaluated from left to right, so in each row the list's step runs
    // before the model's. The steps build on each other: each finds the records and the selection
    // the one before it left.
    rows.push_back({"walk in item order", millisecondsOf([&] {
                        for (const ListRecord *r = list.firstRecord(); r; r = list.nextRecord(r))
                            sink += std::size_t(r->text.size()) + r->fields<BenchFields>()->number;
                    }),
                    millisecondsOf([&] {
                        for (int row = 0; row < model.rowCount(); ++row)
                            sink += std::size_t(model.item(row, 1)->text().size()) +
                                    std::size_t(model.item(row, 2)->data(Qt::DisplayRole).toUInt());
                    })});

    rows.push_back({"select each record", millisecondsOf([&] {
                        for (ListRecord *r = list.firstRecord(); r; r = list.nextRecord(r))
                            list.setEmphasis(r, CRA_SELECTED, true);
                    }),
                    millisecondsOf([&] {
                        for (int row = 0; row < model.rowCount(); ++row)
                            tree.selectionModel()->select(model.index(row, 0),
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    })});

    rows.push_back({"deselect every other record", millisecondsOf([&] {
                        // Steps over two records at a time. The even record count keeps the inner
                        // call from giving null: from index 9998 it reaches 9999, and the outer
                        // call then ends the loop.
                        for (ListRecord *r = list.firstRecord(); r; r = list.nextRecord(list.nextRecord(r)))
                            list.setEmphasis(r, CRA_SELECTED, false);
                    }),
                    millisecondsOf([&] {
                        for (int row = 0; row < model.rowCount(); row += 2)
                            tree.selectionModel()->select(model.index(row, 0),
                                                          QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
                    })});

    // Half of the records, 5000, are still selected here. The list is asked for the next selected
    // one, while the model's side tests all its rows.
    rows.push_back({"walk the selected records", millisecondsOf([&] {
                        for (ListRecord *r = list.nextRecordWithEmphasis(nullptr, CRA_SELECTED); r;
                             r = list.nextRecordWithEmphasis(r, CRA_SELECTED))
                            sink += std::size_t(r->fields<BenchFields>()->number);
                    }),
                    millisecondsOf([&] {
                        for (int row = 0; row < model.rowCount(); ++row)
                            if (tree.selectionModel()->isRowSelected(row, {}))
                                sink += std::size_t(model.item(row, 2)->data(Qt::DisplayRole).toUInt());
                    })});

    rows.push_back({"recordTexts", millisecondsOf([&] { sink += recordTexts(list).size(); }), millisecondsOf([&] {
                        // The strings are built for the time it takes; only their count goes into
                        // sink.
                        std::vector<std::string> texts;
                        for (int row = 0; row < model.rowCount(); ++row)
                            texts.push_back(model.item(row, 1)->text().toStdString());
                        sink += texts.size();
                    })});

    // Leaves everything selected, which the removal step below relies on to empty both sides.
    rows.push_back({"deselect all, select all", millisecondsOf([&] {
                        list.setEmphasis(nullptr, CRA_SELECTED, false);
                        list.setEmphasis(nullptr, CRA_SELECTED, true);
                    }),
                    millisecondsOf([&] {
                        tree.clearSelection();
                        tree.selectAll();
                    })});

    // The conversion run's way: take the first selected record and remove
    // it, until none is left.
    rows.push_back({"remove selected, one at a time", millisecondsOf([&] {
                        // The search starts over from nullptr each time, because the record just
                        // removed can't serve as the place to go on from.
                        while (ListRecord *r = list.nextRecordWithEmphasis(nullptr, CRA_SELECTED))
                            list.removeRecord(r);
                    }),
                    millisecondsOf([&] {
                        for (;;) {
                            // Starts again at row 0, as a removal moves the later rows up. With
                            // all rows selected the scan stops at once; on an empty model row and
                            // rowCount are both 0 and the loop ends.
                            int row = 0;
                            while (row < model.rowCount() && !tree.selectionModel()->isRowSelected(row, {}))
                                ++row;
                            if (row == model.rowCount())
                                break;
                            model.removeRow(row);
                        }
                    })});

    {
        // A new set is needed, since the first one was moved into the list and has been removed
        // since. Both sides start empty and hold 10000 again for the last step, "remove all".
        ListRecords records = widgetRecords(icon);
        const double widget = millisecondsOf([&] {
            for (auto &record : records)
                list.insertRecord(std::move(record));
        });
        const double bare = millisecondsOf([&] {
            for (int i = 0; i < kRecords; ++i)
                model.appendRow(bareRow(i, icon));
        });
        rows.push_back({"insert 10000 one at a time", widget, bare});
        rows.push_back({"remove all", millisecondsOf([&] { list.removeAllRecords(); }),
                        millisecondsOf([&] { model.removeRows(0, model.rowCount()); })});
    }

    std::printf("%-34s %12s %12s %8s\n", "10000 records", "list ms", "bare ms", "ratio");
    double worst = 0;
    for (const Row &row : rows) {
        // A bare time of 0 gives the ratio 0 instead of a division by zero and so can't become the
        // worst; 30 ms against 20 ms gives 1.50.
        const double ratio = row.bare > 0 ? row.widget / row.bare : 0;
        worst = std::max(worst, ratio);
        std::printf("%-34s %12.2f %12.2f %8.2f\n", row.step, row.widget, row.bare, ratio);
    }
    std::printf("worst ratio %.2f (target: within 2x)\n", worst);
    // The exit code tells only whether the walks read anything; a ratio above the target is
    // printed but doesn't fail the run.
    return sink == 0 ? 1 : 0;
}
