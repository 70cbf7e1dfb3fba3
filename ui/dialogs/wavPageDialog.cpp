// Dialog 300, the WAV page: one list that fills the page.
#include "ui/dialogs/dialogBuilder.h"
#include "ui/dialogs/pageControls.h"
#include "ui/lists/modelList.h"
#include "ui/pages/pageDialog.h"

#include <QCoreApplication>
#include <QVBoxLayout>

using namespace dialogBuilder;

PageDialog *createWavPage(QWidget *parent)
{
    auto *page = new PageDialog(300, parent);
    page->setWindowTitle(QCoreApplication::translate("QUENDRIL", "WAV"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    ModelList *files = modelList(page, 32776);
    // What a screen reader calls the list (it has no label).
    files->setAccessibleName(QCoreApplication::translate("QUENDRIL", "WAV files"));
    layout->addWidget(files);
    page->setControls(WavPageControls{files});
    return page;
}
