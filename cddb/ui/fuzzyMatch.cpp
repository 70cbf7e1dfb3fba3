#include "cddb/ui/fuzzyMatch.h"

#include "core/controlId.h"
#include "cddb/cddbTypes.h"
#include "resources/dialogs.h"
#include "ui/pages/pageDialog.h"

#include <QListWidget>
#include <QPointer>

namespace {

// Each item carries its entry's index in the lookup's list.
constexpr int kEntryRole = Qt::UserRole;

class FuzzyMatchProcedure final : public PageProcedure {
public:
    FuzzyMatchProcedure(const CddbMatch *matches, CddbMatch *choice) : matches_(matches), choice_(choice) {}

    void initDialog(PageDialog &dialog) override
    {
        auto *list = findControl<QListWidget>(&dialog, fuzzymatch::kMatchList);
        if (list) {
            list->setFocus();
            for (int i = 0; matches_ && matches_[i].discId != 0; ++i) {
                auto *item = new QListWidgetItem(QString::fromUtf8(matches_[i].title.c_str()), list);
                item->setData(kEntryRole, i);
            }
            // Nothing is chosen until the user picks a line.
            list->clearSelection();
        }
        if (choice_)
            *choice_ = CddbMatch{};
    }

    void command(PageDialog &dialog, int id) override
    {
        if (id != PageDialog::DID_OK || !choice_)
            return;
        auto *list = findControl<QListWidget>(&dialog, fuzzymatch::kMatchList);
        const QList<QListWidgetItem *> selected = list ? list->selectedItems() : QList<QListWidgetItem *>();
        if (!selected.isEmpty())
            *choice_ = matches_[selected.front()->data(kEntryRole).toInt()];
    }

private:
    const CddbMatch *matches_;
    CddbMatch *choice_;
};

} // namespace

std::unique_ptr<PageProcedure> makeFuzzyMatchProcedure(const CddbMatch *matches, CddbMatch *choice)
{
    return std::make_unique<FuzzyMatchProcedure>(matches, choice);
}

int showFuzzyMatchDialog(QWidget *owner, const CddbMatch *matches, CddbMatch &choice)
{
    // The owner may go while the dialog runs, and takes the dialog with it.
    const QPointer<PageDialog> dialog(createDialog(fuzzymatch::kDialogId, owner));
    if (!dialog) {
        choice = CddbMatch{};
        return PageDialog::DID_CANCEL;
    }
    dialog->setProcedure(makeFuzzyMatchProcedure(matches, &choice));
    dialog->initDialog();
    const int result = dialog->exec();
    delete dialog.data();
    return result == PageDialog::DID_OK ? result : PageDialog::DID_CANCEL;
}
