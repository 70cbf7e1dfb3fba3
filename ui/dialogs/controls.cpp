/*
 * Gives entry fields and combination boxes one way to be limited, read and written, whatever their
 * kind. A drop-down list keeps a text outside its items in the placeholder while no item is
 * chosen, so index and placeholder together make up its state.
 */
#include "ui/dialogs/controls.h"

#include <QLineEdit>

void setTextLimit(QLineEdit *edit, int maxBytes)
{
    setUtf8Limit(edit, maxBytes);
}

int textLimit(const QLineEdit *edit)
{
    return utf8Limit(edit);
}

DropDownList::DropDownList(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    // A choice made from the list replaces a free text.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            setPlaceholderText(QString());
    });
}

QString DropDownList::entryText() const
{
    return currentIndex() >= 0 ? currentText() : placeholderText();
}

void DropDownList::setEntryText(const QString &text)
{
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findText gives -1 for an absent text, so an empty text that is no item clears both the
    // choice and the placeholder.
    if (index >= 0 || text.isEmpty()) {
        setCurrentIndex(index);
        setPlaceholderText(QString());
        return;
    }
    setCurrentIndex(-1);
    setPlaceholderText(text);
}

QString boxText(const QComboBox *box)
{
    if (const auto *list = qobject_cast<const DropDownList *>(box))
        return list->entryText();
    return box ? box->currentText() : QString();
}

void setBoxText(QComboBox *box, const QString &text)
{
    if (auto *list = qobject_cast<DropDownList *>(box))
        list->setEntryText(text);
    else if (box)
        box->setCurrentText(text);
}
