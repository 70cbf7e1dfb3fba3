#pragma once

#include <QValidator>

namespace lists {

// Holds a line editor's text to a number of UTF-8 bytes, as maxLength holds
// it to characters: what is typed or pasted beyond the limit is not taken,
// a paste is cut on a whole character, and the text already there stays.
class ByteLimitValidator final : public QValidator {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ByteLimitValidator)

public:
    ByteLimitValidator(qsizetype maxBytes, QObject *parent);

    // The editor's text before the user changes it (setText is not
    // validated).
    void setStartText(const QString &text) { last_ = text; }

    State validate(QString &input, int &pos) const override;

private:
    qsizetype maxBytes_;
    mutable QString last_; // the text last taken: what an insertion is measured against
};

} // namespace lists
