#include "ui/dialogs/controls.h"

#include <QLineEdit>

namespace {

bool isHigh(QChar c)
{
    return c.isHighSurrogate();
}

bool isLow(QChar c)
{
    return c.isLowSurrogate();
}

// UTF-8 bytes of the code point starting at i and its length in QChars.
std::pair<int, int> codePointAt(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    if (isHigh(c) && i + 1 < text.size() && isLow(text.at(i + 1)))
        return {4, 2};
    const char16_t u = c.unicode();
    if (u < 0x80)
        return {1, 1};
    if (u < 0x800)
        return {2, 1};
    return {3, 1};
}

// Length in QChars of the code point that ends just before end.
int codePointBefore(const QString &text, qsizetype end)
{
    if (end >= 2 && isLow(text.at(end - 1)) && isHigh(text.at(end - 2)))
        return 2;
    return 1;
}

bool isUnpaired(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    if (isHigh(c))
        return i + 1 >= text.size() || !isLow(text.at(i + 1));
    if (isLow(c))
        return i == 0 || !isHigh(text.at(i - 1));
    return false;
}

} // namespace

Utf8LimitValidator::Utf8LimitValidator(int maxBytes, QObject *parent) : QValidator(parent), maxBytes_(maxBytes)
{
}

int Utf8LimitValidator::utf8Length(const QString &text)
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const auto [size, chars] = codePointAt(text, i);
        bytes += size;
        i += chars;
    }
    return bytes;
}

QValidator::State Utf8LimitValidator::validate(QString &input, int &pos) const
{
    // A cut by the line edit's own length limit can leave half a surrogate
    // pair; it is no character, so it goes.
    for (qsizetype i = input.size() - 1; i >= 0; --i) {
        if (isUnpaired(input, i)) {
            input.remove(i, 1);
            if (pos > i)
                --pos;
        }
    }
    int excess = utf8Length(input) - maxBytes_;
    while (excess > 0 && pos > 0) {
        const int chars = codePointBefore(input, pos);
        excess -= codePointAt(input, pos - chars).first;
        input.remove(pos - chars, chars);
        pos -= chars;
    }
    while (excess > 0 && !input.isEmpty()) {
        const int chars = codePointBefore(input, input.size());
        excess -= codePointAt(input, input.size() - chars).first;
        input.chop(chars);
    }
    pos = std::min<int>(pos, int(input.size()));
    return Acceptable;
}

void Utf8LimitValidator::fixup(QString &input) const
{
    int pos = int(input.size());
    validate(input, pos);
}

void setTextLimit(QLineEdit *edit, int maxBytes)
{
    if (!edit)
        return;
    if (maxBytes <= 0) {
        edit->setValidator(nullptr);
        edit->setMaxLength(32767);
        return;
    }
    // A character takes at least one byte and at least one QChar, so the
    // QChar limit never refuses what the byte limit would keep.
    edit->setMaxLength(maxBytes);
    edit->setValidator(new Utf8LimitValidator(maxBytes, edit));
    if (Utf8LimitValidator::utf8Length(edit->text()) > maxBytes)
        edit->setText(edit->text());
}

int textLimit(const QLineEdit *edit)
{
    const auto *validator = edit ? qobject_cast<const Utf8LimitValidator *>(edit->validator()) : nullptr;
    return validator ? validator->maxBytes() : 0;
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
