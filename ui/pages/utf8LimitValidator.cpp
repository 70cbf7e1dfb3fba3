#include "ui/pages/utf8LimitValidator.h"

#include "core/utf8Limit.h"

#include <QLineEdit>

Utf8LimitValidator::Utf8LimitValidator(int maxBytes, QObject *parent) : QValidator(parent), maxBytes_(maxBytes)
{
}

QValidator::State Utf8LimitValidator::validate(QString &input, int &pos) const
{
    holdToUtf8Limit(input, pos, maxBytes_);
    return Acceptable;
}

void Utf8LimitValidator::fixup(QString &input) const
{
    int pos = int(input.size());
    holdToUtf8Limit(input, pos, maxBytes_);
}

void setUtf8Limit(QLineEdit *edit, int maxBytes)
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
    if (utf8Bytes(edit->text()) > maxBytes)
        edit->setText(edit->text());
}

int utf8Limit(const QLineEdit *edit)
{
    const auto *validator = edit ? qobject_cast<const Utf8LimitValidator *>(edit->validator()) : nullptr;
    return validator ? validator->maxBytes() : 0;
}
