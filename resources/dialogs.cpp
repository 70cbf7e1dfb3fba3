/*
 * All six accepted ids share one class, PageDialog, told apart by the id passed on.
 */
#include "resources/dialogs.h"

#include "resources/pageDialog.h"

PageDialog *createDialog(int dialogId, QWidget *parent)
{
    switch (dialogId) {
    case 100:
    case 200:
    case 300:
    case 400:
    case 500:
    case 600:
        return new PageDialog(dialogId, parent);
    default:
        return nullptr;
    }
}
