#pragma once

#include "ui/pages/utf8LimitValidator.h"

#include <QComboBox>

class QLineEdit;

// The text limit of an entry field, in UTF-8 bytes: sets the line edit's
// maximum length and a Utf8LimitValidator (setUtf8Limit). 0 when the field
// has no limit.
void setTextLimit(QLineEdit *edit, int maxBytes);
int textLimit(const QLineEdit *edit);

// A drop-down list combination box: the list cannot be typed into, yet it
// can still show a text that is none of its items (a saved choice no longer
// offered), shown greyed as the box's placeholder.
class DropDownList final : public QComboBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropDownList)

public:
    explicit DropDownList(QWidget *parent = nullptr);

    // The text the box shows: the chosen item's, or the free text.
    QString entryText() const;
    // Chooses the item with exactly this text, else shows the text with no
    // item chosen.
    void setEntryText(const QString &text);
};

// The text a combination box shows: a drop-down list's entry text (which may
// be none of its items), an editable box's entry field. Empty for nullptr.
QString boxText(const QComboBox *box);
// Sets it, so that a saved choice shows even when it is not among the items.
void setBoxText(QComboBox *box, const QString &text);
