#include "app/pages.h"

#include "cd/ui/cdPage.h"
#include "cddb/cddbJobs.h"
#include "cddb/ui/cddbPage.h"
#include "cddb/ui/fuzzyMatch.h"
#include "core/controlId.h"
#include "resources/dialogs.h"
#include "resources/menus.h"
#include "tools/ui/mp3Page.h"
#include "ui/pages/pageDialog.h"
#include "wav/ui/wavPage.h"

#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <memory>

namespace {

// The controls of a page that start a job, disabled while one runs: one
// lookup or update at a time. Menus are built when they open, so their
// item is set as each one is shown.
class JobStarters final : public QObject {
    Q_DISABLE_COPY_MOVE(JobStarters)

public:
    JobStarters(PageDialog &page, CddbJobs &jobs, int buttonId, int menuItemId)
        : QObject(&page), button_(findControl<QPushButton>(&page, buttonId)), menuItemId_(menuItemId)
    {
        page.installEventFilter(this);
        connect(&jobs, &CddbJobs::busyChanged, this, [this](bool busy) {
            busy_ = busy;
            if (button_)
                button_->setEnabled(!busy);
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (menuItemId_ != 0 && event->type() == QEvent::ChildPolished) {
            auto *menu = qobject_cast<QMenu *>(static_cast<QChildEvent *>(event)->child());
            if (QAction *item = findMenuItem(menu, menuItemId_))
                item->setEnabled(!busy_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QPushButton> button_;
    int menuItemId_;
    bool busy_ = false;
};

// The close-match dialog of a lookup that was cancelled closes: nobody
// waits for its answer any more.
void closeWithdrawnChoice(PageDialog &page, CddbJobs &jobs)
{
    QObject::connect(&jobs, &CddbJobs::matchChoiceWithdrawn, &page, [&page] {
        for (PageDialog *dialog : page.findChildren<PageDialog *>())
            if (dialog->dialogId() == fuzzymatch::kDialogId && dialog->isRunningModal())
                dialog->dismiss(PageDialog::DID_CANCEL);
    });
}

PageDialog *loadPage(int dialogId, QWidget *parent, CddbJobs *jobs, std::function<CddbSettings()> cddbSettings)
{
    PageDialog *page = createDialog(dialogId, parent);
    if (!page)
        return nullptr;
    switch (dialogId) {
    case 100:
        page->setProcedure(makeCdPage(jobs, std::move(cddbSettings)));
        break;
    case 400:
        page->setProcedure(makeCddbPage(jobs));
        break;
    case 200:
        page->setProcedure(makeMp3Page());
        break;
    case 300:
        page->setProcedure(makeWavPage());
        break;
    default:
        break;
    }
    return page;
}

} // namespace

PageDialog *loadPageDialog(int dialogId, QWidget *parent)
{
    return loadPage(dialogId, parent, nullptr, {});
}

std::function<PageDialog *(int dialogId, QWidget *parent)> pageFactory(CddbJobs &jobs)
{
    // The CD page is built before the CDDB page, and asks it only later.
    auto cddbPage = std::make_shared<QPointer<PageDialog>>();
    auto settings = [cddbPage] { return *cddbPage ? cddbSettingsOf(**cddbPage) : CddbSettings{}; };
    return [&jobs, cddbPage, settings](int dialogId, QWidget *parent) {
        PageDialog *page = loadPage(dialogId, parent, &jobs, settings);
        if (page && dialogId == 100) {
            new JobStarters(*page, jobs, cdpage::kRefreshButton, cdpage::kRefresh);
            closeWithdrawnChoice(*page, jobs);
        }
        if (page && dialogId == 400) {
            new JobStarters(*page, jobs, cddbpage::kUpdate, 0);
            *cddbPage = page;
        }
        return page;
    };
}
