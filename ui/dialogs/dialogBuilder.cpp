#include "ui/dialogs/dialogBuilder.h"

#include "ui/dialogs/controls.h"
#include "ui/dialogs/icons.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace dialogBuilder {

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

QListWidget *listBox(PageDialog *page, int id, QAbstractItemView::SelectionMode mode)
{
    auto *list = new QListWidget(page);
    setControlId(list, id);
    list->setSelectionMode(mode);
    list->setUniformItemSizes(true);
    return list;
}

ModelList *modelList(PageDialog *page, int id)
{
    auto *list = new ModelList(page);
    setControlId(list, id);
    return list;
}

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
