// The list widget with 10,000 records, shown in its split details view,
// beside a bare QStandardItemModel shown in one QTreeView doing the same
// work as a Qt program does it (selections as one select() of a built
// QItemSelection): insert, walk, select all, scattered selections, scroll,
// collect the texts, remove. Each step runs the event loop afterwards, so
// layout and painting are counted too.
#include "app/conversionControl.h"
#include "ui/lists/listWidget.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 10000;
constexpr int kColumns = 6;

struct BenchFields {
    std::uint32_t number;
    std::uint32_t size;
};

double millisecondsOf(const std::function<void()> &work)
{
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    work();
    QApplication::processEvents();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Row {
    const char *step;
    double widget;
    double bare;
};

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

QString nameOf(int i)
{
    return QStringLiteral("Artist - Album - %1 Title of the track").arg(i, 5, 10, QLatin1Char('0'));
}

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

QList<QStandardItem *> bareRow(int i, const QIcon &icon)
{
    auto *iconItem = new QStandardItem;
    iconItem->setIcon(icon);
    auto *number = new QStandardItem;
    number->setData(i + 1, Qt::DisplayRole);
    auto *size = new QStandardItem;
    size->setData(i * 2352, Qt::DisplayRole);
    return {iconItem, new QStandardItem(nameOf(i)), number, new QStandardItem("Audio"), new QStandardItem("3:07"),
            size};
}

} // namespace

int main(int argc, char **argv)
{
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
    tree.setUniformRowHeights(true);
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree.setSelectionBehavior(QAbstractItemView::SelectRows);
    tree.resize(900, 600);
    tree.show();
    QApplication::processEvents();

    std::vector<Row> rows;
    std::size_t sink = 0;

    {
        ListRecords records = widgetRecords(icon);
        const double widget = millisecondsOf([&] { list.insertRecords(std::move(records)); });
        const double bare = millisecondsOf([&] {
            for (int i = 0; i < kRecords; ++i)
                model.appendRow(bareRow(i, icon));
        });
        rows.push_back({"insert 10000 (block / appendRow)", widget, bare});
    }

    rows.push_back({"walk in item order", millisecondsOf([&] {
                        for (const ListRecord *r = list.firstRecord(); r; r = list.nextRecord(r))
                            sink += std::size_t(r->text.size()) + r->fields<BenchFields>()->number;
                    }),
                    millisecondsOf([&] {
                        for (int row = 0; row < model.rowCount(); ++row)
                            sink += std::size_t(model.item(row, 1)->text().size()) +
                                    std::size_t(model.item(row, 2)->data(Qt::DisplayRole).toUInt());
                    })});

    // The baseline selects as a Qt program does: one select() of a built
    // QItemSelection, never row by row (which is quadratic in the model).
    const auto everyOther = [&model](int first) {
        QItemSelection picked;
        for (int row = first; row < model.rowCount(); row += 2)
            picked.select(model.index(row, 0), model.index(row, kColumns - 1));
        return picked;
    };

    rows.push_back({"select all", millisecondsOf([&] { list.setEmphasis(nullptr, CRA_SELECTED, true); }),
                    millisecondsOf([&] { tree.selectAll(); })});

    rows.push_back({"deselect all", millisecondsOf([&] { list.setEmphasis(nullptr, CRA_SELECTED, false); }),
                    millisecondsOf([&] { tree.clearSelection(); })});

    rows.push_back(
        {"select every other record", millisecondsOf([&] {
             for (ListRecord *r = list.firstRecord(); r; r = list.nextRecord(list.nextRecord(r)))
                 list.setEmphasis(r, CRA_SELECTED, true);
         }),
         millisecondsOf([&] { tree.selectionModel()->select(everyOther(0), QItemSelectionModel::Select); })});

    rows.push_back({"walk the selected records", millisecondsOf([&] {
                        for (ListRecord *r = list.nextRecordWithEmphasis(nullptr, CRA_SELECTED); r;
                             r = list.nextRecordWithEmphasis(r, CRA_SELECTED))
                            sink += std::size_t(r->fields<BenchFields>()->number);
                    }),
                    millisecondsOf([&] {
                        for (const QModelIndex &index : tree.selectionModel()->selectedRows(2))
                            sink += std::size_t(index.data(Qt::DisplayRole).toUInt());
                    })});

    rows.push_back({"recordTexts", millisecondsOf([&] { sink += recordTexts(list).size(); }), millisecondsOf([&] {
                        std::vector<std::string> texts;
                        for (int row = 0; row < model.rowCount(); ++row)
                            texts.push_back(model.item(row, 1)->text().toStdString());
                        sink += texts.size();
                    })});

    // Page by page from the top to the bottom, each page painted.
    const auto scrollThrough = [](QAbstractScrollArea &area) {
        QScrollBar *bar = area.verticalScrollBar();
        for (int value = bar->minimum(); value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
            bar->setValue(value);
            area.viewport()->repaint();
        }
        bar->setValue(bar->minimum());
    };
    rows.push_back({"scroll through, painting each page", millisecondsOf([&] {
                        scrollThrough(*qobject_cast<QAbstractScrollArea *>(list.rightDetailsPane()));
                    }),
                    millisecondsOf([&] { scrollThrough(tree); })});

    // Every other record selected, removed in one call; the baseline removes
    // the selected rows from the end, as runs.
    rows.push_back({"remove every other record", millisecondsOf([&] {
                        std::vector<ListRecord *> selected;
                        for (ListRecord *r = list.nextRecordWithEmphasis(nullptr, CRA_SELECTED); r;
                             r = list.nextRecordWithEmphasis(r, CRA_SELECTED))
                            selected.push_back(r);
                        list.removeRecords(selected);
                    }),
                    millisecondsOf([&] {
                        QModelIndexList selected = tree.selectionModel()->selectedRows();
                        std::sort(selected.begin(), selected.end(),
                                  [](const QModelIndex &a, const QModelIndex &b) { return a.row() > b.row(); });
                        for (const QModelIndex &index : selected)
                            model.removeRow(index.row());
                    })});

    // The conversion run's way: take the first selected record and remove
    // it, until none is left.
    list.setEmphasis(nullptr, CRA_SELECTED, true);
    tree.selectAll();
    rows.push_back({"remove selected, one at a time", millisecondsOf([&] {
                        while (ListRecord *r = list.nextRecordWithEmphasis(nullptr, CRA_SELECTED))
                            list.removeRecord(r);
                    }),
                    millisecondsOf([&] {
                        for (;;) {
                            int row = 0;
                            while (row < model.rowCount() && !tree.selectionModel()->isRowSelected(row, {}))
                                ++row;
                            if (row == model.rowCount())
                                break;
                            model.removeRow(row);
                        }
                    })});

    {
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
        const double ratio = row.bare > 0 ? row.widget / row.bare : 0;
        worst = std::max(worst, ratio);
        std::printf("%-34s %12.2f %12.2f %8.2f\n", row.step, row.widget, row.bare, ratio);
    }
    std::printf("worst ratio %.2f (target: within 2x)\n", worst);
    return sink == 0 ? 1 : 0;
}
