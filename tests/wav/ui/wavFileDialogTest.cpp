// The system's Add dialog as the WAV page opens it (Qt's own dialog here),
// driven as a user would: names that hold double quotes can be picked and
// typed.
#include "wav/ui/wavFileDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs act on the dialog once it is open and showing dir's files, then
// returns what the chooser handed back.
QStringList choose(const QString &dir, const std::function<void(QFileDialog &)> &act)
{
    bool acted = false;
    QTimer::singleShot(0, [&] {
        QDeadlineTimer deadline(10000);
        QFileDialog *dialog = nullptr;
        QAbstractItemView *view = nullptr;
        while (!deadline.hasExpired()) {
            dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (dialog && !view) {
                dialog->setDirectory(dir);
                view = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
            }
            if (view && view->model()->rowCount(view->rootIndex()) >= 3)
                break;
            QTest::qWait(20);
        }
        if (!dialog || !view) {
            ADD_FAILURE() << "the dialog did not show the folder";
            if (dialog)
                dialog->reject();
            return;
        }
        acted = true;
        act(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
        }
    });
    const QStringList chosen = makeSystemWavFileChooser()->chooseFiles(nullptr);
    EXPECT_TRUE(acted);
    return chosen;
}

void selectInView(QFileDialog &dialog, const QStringList &names)
{
    auto *view = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
    auto *model = view->model();
    view->selectionModel()->clearSelection();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        if (names.contains(index.data().toString()))
            view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// The dialog's "Add" button, as the user clicks it.
void pressAdd(QFileDialog &dialog)
{
    for (auto *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Add")) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no Add button";
}

TEST(WavFileDialog, NamesWithDoubleQuotesArePickedAndTyped)
{
    QTemporaryDir dir;
    const QString quoted = QStringLiteral("say \"hi\".wav");
    for (const QString &name : {QStringLiteral("plain.wav"), quoted, QStringLiteral("other.wav")}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto path = [&dir](const QString &name) { return dir.filePath(name); };

    // Typed into the name field.
    EXPECT_EQ(choose(dir.path(),
                     [&](QFileDialog &dialog) {
                         dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(quoted);
                         pressAdd(dialog);
                     }),
              QStringList{path(quoted)});

    // Picked in the view with another file.
    QStringList both = choose(dir.path(), [&](QFileDialog &dialog) {
        selectInView(dialog, {QStringLiteral("plain.wav"), quoted});
        pressAdd(dialog);
    });
    both.sort();
    EXPECT_EQ(both, (QStringList{path(QStringLiteral("plain.wav")), path(quoted)}));

    // Picked alone.
    EXPECT_EQ(choose(dir.path(),
                     [&](QFileDialog &dialog) {
                         selectInView(dialog, {quoted});
                         pressAdd(dialog);
                     }),
              QStringList{path(quoted)});

    // Names without quotes go as before, several of them quoted by the dialog.
    QStringList plain = choose(dir.path(), [&](QFileDialog &dialog) {
        selectInView(dialog, {QStringLiteral("plain.wav"), QStringLiteral("other.wav")});
        pressAdd(dialog);
    });
    plain.sort();
    EXPECT_EQ(plain, (QStringList{path(QStringLiteral("other.wav")), path(QStringLiteral("plain.wav"))}));
}

} // namespace
