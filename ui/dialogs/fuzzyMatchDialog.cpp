// Dialog 500, "Fuzzy Match!!": the close matches of a CDDB query, one to
// be picked, shown modally over the CD page.
#include "ui/dialogs/dialogBuilder.h"
#include "ui/dialogs/dialogUnits.h"
#include "ui/dialogs/pageControls.h"
#include "ui/pages/pageDialog.h"

#include <QCoreApplication>

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace dialogBuilder;

PageDialog *createFuzzyMatchDialog(QWidget *parent)
{
    auto *dialog = new PageDialog(500, parent);
    dialog->setWindowFlags(Qt::Dialog);
    dialog->setWindowTitle(QCoreApplication::translate("QUENDRIL", "Fuzzy Match!!"));
    dialog->setFont(dialogFont());

    QListWidget *matches = listBox(dialog, 501, QAbstractItemView::SingleSelection);
    QPushButton *ok = pushButton(dialog, PageDialog::DID_OK, QT_TRANSLATE_NOOP("QUENDRIL", "~OK"));
    QPushButton *cancel = pushButton(dialog, PageDialog::DID_CANCEL, QT_TRANSLATE_NOOP("QUENDRIL", "~Cancel"));
    ok->setDefault(true);
    // A double click picks the disc, as OK does with the item selected.
    QObject::connect(matches, &QListWidget::itemDoubleClicked, ok, &QPushButton::click);

    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(matches, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    setTabChain({matches, ok, cancel});
    dialog->setControls(FuzzyMatchControls{matches, ok, cancel});
    // The size it opens at; the list grows with the dialog.
    dialog->resize(dialogUnitsToPixels(QSize(220, 110)));
    return dialog;
}
