#include "app/pages.h"

#include "cd/ui/cdPage.h"
#include "cddb/ui/cddbPage.h"
#include "resources/dialogs.h"
#include "tools/toolLists.h"
#include "tools/ui/mp3Page.h"
#include "ui/pages/pageDialog.h"
#include "wav/ui/wavPage.h"

PageDialog *loadPageDialog(int dialogId, QWidget *parent, const ToolLists &tools)
{
    PageDialog *page = createDialog(dialogId, parent);
    if (!page)
        return nullptr;
    switch (dialogId) {
    case 100:
        page->setProcedure(makeCdPage(tools.grabbers));
        break;
    case 400:
        page->setProcedure(makeCddbPage());
        break;
    case 200:
        page->setProcedure(makeMp3Page(tools.encoders));
        break;
    case 300:
        page->setProcedure(makeWavPage());
        break;
    default:
        break;
    }
    return page;
}
