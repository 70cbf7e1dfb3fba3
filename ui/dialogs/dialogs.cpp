/*
 * Maps a dialog id to the function that builds it and passes the parent on unchanged, so that
 * callers need to know only the number.
 */
#include "ui/dialogs/dialogs.h"

#include "ui/dialogs/dialogBuilder.h"
#include "ui/pages/pageDialog.h"

PageDialog *createDialog(int dialogId, QWidget *parent)
{
    switch (dialogId) {
    case 100:
        return createCdPage(parent);
    case 200:
        return createMp3Page(parent);
    case 300:
        return createWavPage(parent);
    case 400:
        return createCddbPage(parent);
    case 500:
        return createFuzzyMatchDialog(parent);
    case 600:
        return createAboutPage(parent);
    default:
        return nullptr;
    }
}
