#include "cddb/ui/fuzzyMatch.h"

#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/pageControls.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

// Each item carries its entry's index in the lookup's list.
constexpr int kEntryRole = Qt::UserRole;

} // namespace

namespace cddb {

FuzzyMatch::FuzzyMatch(PageDialog &dialog, std::vector<CddbMatch> matches, CddbMatch &choice)
    : Page(dialog), matches_(std::move(matches)), choice_(choice)
{
    const auto *controls = dialog.controls<FuzzyMatchControls>();
    if (!controls)
        return;
    list_ = controls->matches;
    connect(controls->ok, &QPushButton::clicked, this, &FuzzyMatch::accept);
    connect(controls->cancel, &QPushButton::clicked, this, &FuzzyMatch::reject);
}

FuzzyMatch::~FuzzyMatch() = default;

void FuzzyMatch::load()
{
    if (list_) {
        list_->setFocus();
        // An empty record ends the list, as a server's list ends.
        for (std::size_t i = 0; i < matches_.size() && matches_[i].discId != 0; ++i) {
            auto *item = new QListWidgetItem(QString::fromUtf8(matches_[i].title.c_str()), list_);
            item->setData(kEntryRole, qulonglong(i));
        }
        // Nothing is chosen until the user picks a line.
        list_->clearSelection();
    }
    choice_ = CddbMatch{};
}

void FuzzyMatch::accept()
{
    const QList<QListWidgetItem *> selected = list_ ? list_->selectedItems() : QList<QListWidgetItem *>();
    if (!selected.isEmpty()) {
        const std::size_t entry = std::size_t(selected.front()->data(kEntryRole).toULongLong());
        if (entry < matches_.size())
            choice_ = matches_[entry];
    }
    if (dialog().isRunningModal())
        dialog().dismiss(PageDialog::DID_OK);
}

void FuzzyMatch::reject()
{
    if (dialog().isRunningModal())
        dialog().dismiss(PageDialog::DID_CANCEL);
}

} // namespace cddb

CddbMatch showFuzzyMatchDialog(QWidget *owner, const std::vector<CddbMatch> &matches)
{
    // The choice lives here, not in the dialog: the owner may go while the
    // dialog runs, and takes the dialog with it.
    CddbMatch choice;
    const QPointer<PageDialog> dialog(createDialog(fuzzymatch::kDialogId, owner));
    if (!dialog)
        return choice;
    (new cddb::FuzzyMatch(*dialog, matches, choice))->load();
    const int result = dialog->exec();
    delete dialog.data();
    return result == PageDialog::DID_OK ? choice : CddbMatch{};
}
