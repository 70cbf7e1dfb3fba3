/*
 * Makes the controls of the pages, each created as a child of its page and tagged with its id
 * before it is returned. Captions go through mnemonicText, which turns tilde marks into Qt's
 * ampersand marks. withChooser and setTabChain work on finished controls: the one puts two of them
 * into a row, the other links them for the Tab key.
 */
#include "ui/dialogs/dialogBuilder.h"

#include "ui/dialogs/controls.h"
#include "ui/dialogs/icons.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace dialogBuilder {

// Literal ampersands are doubled before the tildes become ampersands; in the other order the new
// mnemonic marks would be doubled too and show as plain characters. "~Cut & paste" becomes "&Cut
// && paste".
QString mnemonicText(const QString &source)
{
    QString text = source;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    text.replace(QLatin1Char('~'), QLatin1Char('&'));
    return text;
}

QLabel *label(PageDialog *page, int id, const char *text, QWidget *buddy)
{
    auto *widget = new QLabel(mnemonicText(text), page);
    setControlId(widget, id);
    // The accessible name is plain text, so "~Title:" is announced as "Title".
    if (buddy) {
        widget->setBuddy(buddy);
        // A screen reader names the field by its label, not by its value
        // (drop-down lists and editable boxes would otherwise say the entry).
        buddy->setAccessibleName(
            QCoreApplication::translate("QUENDRIL", text).remove(QLatin1Char('~')).remove(QLatin1Char(':')).trimmed());
    }
    return widget;
}

QLineEdit *entryField(PageDialog *page, int id, int limit)
{
    auto *edit = new QLineEdit(page);
    setControlId(edit, id);
    setTextLimit(edit, limit);
    return edit;
}

QComboBox *editableCombo(PageDialog *page, int id)
{
    auto *box = new QComboBox(page);
    setControlId(box, id);
    box->setEditable(true);
    // Typing never adds items: the list is the program's.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

DropDownList *dropDownList(PageDialog *page, int id)
{
    auto *box = new DropDownList(page);
    setControlId(box, id);
    return box;
}

QCheckBox *checkBox(PageDialog *page, int id, const char *text)
{
    auto *box = new QCheckBox(mnemonicText(text), page);
    setControlId(box, id);
    return box;
}

QPushButton *pushButton(PageDialog *page, int id, const char *text, int iconId)
{
    auto *button = new QPushButton(mnemonicText(text), page);
    setControlId(button, id);
    if (iconId)
        button->setIcon(resourceIcon(iconId));
    // A page is no dialog: Enter must not press a button it did not aim at.
    button->setAutoDefault(false);
    return button;
}

QToolButton *chooserButton(PageDialog *page, int id, const QString &accessibleName, const QString &toolTip)
{
    // A tool button: as narrow as its three dots, yet in the tab chain.
    auto *button = new QToolButton(page);
    button->setText(QStringLiteral("..."));
    setControlId(button, id);
    // A tool button by default takes the focus from Tab but not from a click; this policy accepts
    // both.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAccessibleName(accessibleName);
    button->setToolTip(toolTip);
    return button;
}

// Adding the two widgets to the row's layout makes them children of the row, so the row is what
// the caller has to place.
QWidget *withChooser(QWidget *field, QToolButton *button)
{
    auto *row = new QWidget(field->parentWidget());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    layout->addWidget(button);
    return row;
}

QListWidget *listBox(PageDialog *page, int id, QAbstractItemView::SelectionMode mode)
{
    auto *list = new QListWidget(page);
    setControlId(list, id);
    list->setSelectionMode(mode);
    // Lets the view measure one item and use that size for the others, which holds only while all
    // items are equally large.
    list->setUniformItemSizes(true);
    return list;
}

ModelList *modelList(PageDialog *page, int id)
{
    auto *list = new ModelList(page);
    setControlId(list, id);
    return list;
}

// For {a, b, c} this links a to b, then b to c. The pairs must go front to back, because each call
// moves the second widget behind the first.
void setTabChain(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

} // namespace dialogBuilder
