#include "app/pages.h"

#include "cd/ui/cdPage.h"
#include "cddb/ui/cddbPage.h"
#include "resources/dialogs.h"
#include "tools/ui/mp3Page.h"
#include "ui/pages/pageDialog.h"
#include "wav/ui/wavPage.h"

PageDialog *loadPageDialog(int dialogId, QWidget *parent)
{
    PageDialog *page = createDialog(dialogId, parent);
    if (!page)
        return nullptr;
    // Each page behaviour is a child of its dialog.
    switch (dialogId) {
    case 100:
        new cd::CdPage(*page);
        break;
    case 400:
        new cddb::CddbPage(*page);
        break;
    case 200:
        new tools::Mp3Page(*page);
        break;
    case 300:
        new wav::WavPage(*page);
        break;
    default:
        break;
    }
    return page;
}
