#include "cddb/ui/fuzzyMatch.h"

#include "core/controlId.h"
#include "resources/dialogs.h"
#include "ui/pages/pageDialog.h"

#include <QListWidget>
#include <QPointer>

namespace {

// Each item carries its entry's index in the lookup's list.
constexpr int kEntryRole = Qt::UserRole;

class FuzzyMatchProcedure final : public PageProcedure {
public:
    FuzzyMatchProcedure(std::vector<CddbMatch> matches, CddbMatch &choice)
        : matches_(std::move(matches)), choice_(choice)
    {
    }

    void initDialog(PageDialog &dialog) override
    {
        auto *list = findControl<QListWidget>(&dialog, fuzzymatch::kMatchList);
        if (list) {
            list->setFocus();
            // An empty record ends the list, as a server's list ends.
            for (std::size_t i = 0; i < matches_.size() && matches_[i].discId != 0; ++i) {
                auto *item = new QListWidgetItem(QString::fromUtf8(matches_[i].title.c_str()), list);
                item->setData(kEntryRole, qulonglong(i));
            }
            // Nothing is chosen until the user picks a line.
            list->clearSelection();
        }
        choice_ = CddbMatch{};
    }

    void command(PageDialog &dialog, int id) override
    {
        if (id != PageDialog::DID_OK)
            return;
        auto *list = findControl<QListWidget>(&dialog, fuzzymatch::kMatchList);
        const QList<QListWidgetItem *> selected = list ? list->selectedItems() : QList<QListWidgetItem *>();
        if (!selected.isEmpty())
            choice_ = matches_.at(std::size_t(selected.front()->data(kEntryRole).toULongLong()));
    }

private:
    std::vector<CddbMatch> matches_;
    CddbMatch &choice_;
};

} // namespace

std::unique_ptr<PageProcedure> makeFuzzyMatchProcedure(std::vector<CddbMatch> matches, CddbMatch &choice)
{
    return std::make_unique<FuzzyMatchProcedure>(std::move(matches), choice);
}

CddbMatch showFuzzyMatchDialog(QWidget *owner, const std::vector<CddbMatch> &matches)
{
    // The choice lives here, not in the dialog: the owner may go while the
    // dialog runs, and takes the dialog with it.
    CddbMatch choice;
    const QPointer<PageDialog> dialog(createDialog(fuzzymatch::kDialogId, owner));
    if (!dialog)
        return choice;
    dialog->setProcedure(makeFuzzyMatchProcedure(matches, choice));
    dialog->initDialog();
    const int result = dialog->exec();
    delete dialog.data();
    return result == PageDialog::DID_OK ? choice : CddbMatch{};
}
