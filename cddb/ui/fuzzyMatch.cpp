#include "cddb/ui/fuzzyMatch.h"

#include "cddb/cddbTypes.h"
#include "resources/dialogs.h"
#include "ui/pages/controlId.h"

#include <QListWidget>
#include <QPointer>

namespace {

// Each item carries its entry's index in the lookup's list.
constexpr int kEntryRole = Qt::UserRole;

} // namespace

namespace cddb {

FuzzyMatch::FuzzyMatch(PageDialog &dialog, const CddbMatch *matches, CddbMatch *choice)
    : Page(dialog), matches_(matches), choice_(choice), list_(findControl<QListWidget>(&dialog, fuzzymatch::kMatchList))
{
    connectButton(PageDialog::DID_OK, &FuzzyMatch::accept);
    connectButton(PageDialog::DID_CANCEL, &FuzzyMatch::reject);
}

FuzzyMatch::~FuzzyMatch() = default;

void FuzzyMatch::load()
{
    if (list_) {
        list_->setFocus();
        for (int i = 0; matches_ && matches_[i].discId != 0; ++i) {
            auto *item = new QListWidgetItem(QString::fromUtf8(matches_[i].title.c_str()), list_);
            item->setData(kEntryRole, i);
        }
        // Nothing is chosen until the user picks a line.
        list_->clearSelection();
    }
    if (choice_)
        *choice_ = CddbMatch{};
}

void FuzzyMatch::accept()
{
    const QList<QListWidgetItem *> selected = list_ ? list_->selectedItems() : QList<QListWidgetItem *>();
    if (choice_ && !selected.isEmpty())
        *choice_ = matches_[selected.front()->data(kEntryRole).toInt()];
    if (dialog().isRunningModal())
        dialog().dismiss(PageDialog::DID_OK);
}

void FuzzyMatch::reject()
{
    if (dialog().isRunningModal())
        dialog().dismiss(PageDialog::DID_CANCEL);
}

} // namespace cddb

int showFuzzyMatchDialog(QWidget *owner, const CddbMatch *matches, CddbMatch &choice)
{
    // The owner may go while the dialog runs, and takes the dialog with it.
    const QPointer<PageDialog> dialog(createDialog(fuzzymatch::kDialogId, owner));
    if (!dialog) {
        choice = CddbMatch{};
        return PageDialog::DID_CANCEL;
    }
    (new cddb::FuzzyMatch(*dialog, matches, &choice))->load();
    const int result = dialog->exec();
    delete dialog.data();
    return result == PageDialog::DID_OK ? result : PageDialog::DID_CANCEL;
}
