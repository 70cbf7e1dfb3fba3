#pragma once

#include <QValidator>

class QLineEdit;

// Keeps a line edit's text to a number of UTF-8 bytes (holdToUtf8Limit):
// whatever does not fit is cut from the text just inserted, so typing into a
// full field changes nothing and a long paste keeps what fits; a character
// is never split. The one byte limit of every editor of the program: the
// pages' entry fields and the lists' in-place editors.
class Utf8LimitValidator final : public QValidator {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Utf8LimitValidator)

public:
    Utf8LimitValidator(int maxBytes, QObject *parent = nullptr);

    int maxBytes() const { return maxBytes_; }

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    int maxBytes_;
};

// Puts the limit on an editor (0 or less: none): its maximum length and a
// Utf8LimitValidator; a text already there that is too long is cut.
void setUtf8Limit(QLineEdit *edit, int maxBytes);
// The editor's limit in bytes, 0 when it has none.
int utf8Limit(const QLineEdit *edit);
