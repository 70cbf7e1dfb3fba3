/*
 * Creates a page's dialog by its id and attaches the object that gives it its behaviour. Both
 * public functions go through loadPage: loadPageDialog passes no jobs and an empty settings
 * function, while pageFactory supplies both. The factory also remembers the last CDDB dialog it
 * built, so that the CD page can read settings from it.
 */
#include "app/pages.h"

#include "cd/ui/cdPage.h"
#include "names/lookupJobs.h"
#include "cddb/ui/cddbPage.h"
#include "ui/dialogs/dialogs.h"
#include "tools/toolLists.h"
#include "tools/ui/mp3Page.h"
#include "ui/pages/pageDialog.h"
#include "wav/ui/wavPage.h"

#include <QPointer>
#include <memory>

namespace {

PageDialog *loadPage(int dialogId, QWidget *parent, const ToolLists &tools, LookupJobs *jobs,
                     std::function<CddbSettings()> cddbSettings)
{
    PageDialog *page = createDialog(dialogId, parent);
    if (!page)
        return nullptr;
    // Each page behaviour is a child of its dialog.
    switch (dialogId) {
    case 100:
        new cd::CdPage(*page, tools.grabbers, jobs, std::move(cddbSettings));
        break;
    case 400:
        new cddb::CddbPage(*page, jobs);
        break;
    case 200:
        new tools::Mp3Page(*page, tools.encoders);
        break;
    case 300:
        new wav::WavPage(*page);
        break;
    case 600:
        setAboutToolFile(*page, tools.file);
        break;
    // An id that has a dialog but no case here still returns that dialog, without behaviour.
    default:
        break;
    }
    return page;
}

} // namespace

PageDialog *loadPageDialog(int dialogId, QWidget *parent, const ToolLists &tools)
{
    return loadPage(dialogId, parent, tools, nullptr, {});
}

std::function<PageDialog *(int dialogId, QWidget *parent)> pageFactory(LookupJobs &jobs, const ToolLists &tools)
{
    // The CD page is built before the CDDB page, and asks it only later.
    auto cddbPage = std::make_shared<QPointer<PageDialog>>();
    // The QPointer turns null when the dialog is deleted, so a call before the CDDB page exists or
    // after it is gone gets default settings.
    auto settings = [cddbPage] { return *cddbPage ? cddbSettingsOf(**cddbPage) : CddbSettings{}; };
    // jobs and tools are held by reference and must outlive the returned function.
    return [&jobs, &tools, cddbPage, settings](int dialogId, QWidget *parent) {
        PageDialog *page = loadPage(dialogId, parent, tools, &jobs, settings);
        if (page && dialogId == 400)
            *cddbPage = page;
        return page;
    };
}
