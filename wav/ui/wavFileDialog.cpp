#include "wav/ui/wavFileDialog.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>

namespace {

bool allFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return false;
    for (const QString &path : paths) {
        if (!QFileInfo(path).isFile())
            return false;
    }
    return true;
}

// Qt's own dialog reads a double quote in its name field as the quoting of
// several names ("a.wav" "b.wav"), so a file whose name holds one could be
// neither picked nor typed. Before that reading, the field is taken as one
// name, then the files picked in the view are taken as they are. A native
// dialog hands back its paths itself and never comes here.
class WavFileDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    QStringList chosen() const { return chosen_.isEmpty() ? selectedFiles() : chosen_; }

    void accept() override
    {
        chosen_ = quotedChoice();
        if (!chosen_.isEmpty()) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QFileDialog::showEvent(event);
        if (watching_)
            return;
        watching_ = true;
        // Qt greys "Add" when its reading of the field finds no file; after
        // it has looked, ours may find one.
        if (auto *nameField = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            connect(nameField, &QLineEdit::textChanged, this, &WavFileDialog::updateAdd);
        if (auto *view = findChild<QAbstractItemView *>(QStringLiteral("listView")); view && view->selectionModel())
            connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &WavFileDialog::updateAdd);
    }

private:
    // The files meant when the name field holds a double quote: the field as
    // one name, else what is picked in the view; empty otherwise.
    QStringList quotedChoice() const
    {
        const auto *nameField = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QString typed = nameField ? nameField->text() : QString();
        if (!typed.contains(u'"'))
            return {};
        const QString whole = QDir(directory()).absoluteFilePath(typed);
        if (QFileInfo(whole).isFile())
            return {whole};
        const QStringList picked = pickedInView();
        return allFiles(picked) ? picked : QStringList();
    }

    void updateAdd()
    {
        if (quotedChoice().isEmpty())
            return;
        if (auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))) {
            if (QPushButton *add = buttons->button(QDialogButtonBox::Open))
                add->setEnabled(true);
        }
    }

    QStringList pickedInView() const
    {
        QStringList paths;
        const auto *view = findChild<QAbstractItemView *>(QStringLiteral("listView"));
        if (!view || !view->selectionModel())
            return paths;
        for (const QModelIndex &row : view->selectionModel()->selectedRows())
            paths.append(row.data(QFileSystemModel::FilePathRole).toString());
        return paths;
    }

    QStringList chosen_;
    bool watching_ = false;
};

class SystemWavFileChooser final : public WavFileChooser {
public:
    QStringList chooseFiles(QWidget *parent) override
    {
        WavFileDialog dialog(parent, QCoreApplication::translate("WavFileChooser", "Add WAV Files"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(QCoreApplication::translate("WavFileChooser", "WAV files (*.wav *.WAV)"));
        dialog.setLabelText(QFileDialog::Accept, QCoreApplication::translate("WavFileChooser", "Add"));
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.chosen();
    }
};

} // namespace

std::unique_ptr<WavFileChooser> makeSystemWavFileChooser()
{
    return std::make_unique<SystemWavFileChooser>();
}
