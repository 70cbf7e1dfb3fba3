/*
 * Limits edited text by its size in UTF-8 bytes, repairing it in place instead of refusing it.
 * validate compares each new text with last_, the text accepted before, to find the inserted part
 * and shortens that part first. last_ must therefore match the editor: after setText the owner has
 * to call setStartText, or the comparison runs against an older text.
 */
#include "ui/lists/byteLimitValidator.h"

#include <algorithm>

namespace lists {

namespace {

qsizetype utf8Bytes(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            // "a" takes 1 byte, "é" 2 and "€" 3; a pair above takes 4. A lone surrogate counts 3.
            bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
    }
    return bytes;
}

// The longest start of text that takes at most maxBytes, on a whole
// character.
QStringView cutToBytes(QStringView text, qsizetype maxBytes)
{
    qsizetype end = 0;
    qsizetype bytes = 0;
    while (end < text.size()) {
        const bool pair = QChar::isHighSurrogate(text[end].unicode()) && end + 1 < text.size() &&
                          QChar::isLowSurrogate(text[end + 1].unicode());
        const qsizetype length = pair ? 2 : 1;
        const qsizetype more = utf8Bytes(text.mid(end, length));
        if (bytes + more > maxBytes)
            break;
        bytes += more;
        end += length;
    }
    return text.left(end);
}

} // namespace

ByteLimitValidator::ByteLimitValidator(qsizetype maxBytes, QObject *parent) : QValidator(parent), maxBytes_(maxBytes)
{
}

QValidator::State ByteLimitValidator::validate(QString &input, int &pos) const
{
    if (utf8Bytes(input) <= maxBytes_) {
        last_ = input;
        return Acceptable;
    }
    // What changed against the text last taken: a common start and end around
    // the inserted part, neither ending inside a surrogate pair.
    const qsizetype shorter = std::min(input.size(), last_.size());
    qsizetype head = 0;
    while (head < shorter && input[head] == last_[head])
        ++head;
    if (head > 0 && input[head - 1].isHighSurrogate())
        --head;
    qsizetype tail = 0;
    // The bound keeps the tail out of the head: from "aa" to "aaa" the head takes 2 and the tail
    // gets 0.
    while (tail < shorter - head && input[input.size() - 1 - tail] == last_[last_.size() - 1 - tail])
        ++tail;
    if (tail > 0 && input[input.size() - tail].isLowSurrogate())
        --tail;
    const QStringView start = QStringView(input).left(head);
    const QStringView end = QStringView(input).right(tail);
    // With a limit of 5, "abcd" changed to "abXYcd" has head 2, tail 2 and room 1, so "abXcd" is
    // taken and the cursor goes to 3.
    const qsizetype room = std::max<qsizetype>(0, maxBytes_ - utf8Bytes(start) - utf8Bytes(end));
    const QStringView inserted = cutToBytes(QStringView(input).mid(head, input.size() - head - tail), room);
    QString taken;
    taken.reserve(start.size() + inserted.size() + end.size());
    taken.append(start).append(inserted).append(end);
    if (utf8Bytes(taken) > maxBytes_) // the text there was already too long
        taken = cutToBytes(taken, maxBytes_).toString();
    pos = int(std::min(head + inserted.size(), taken.size()));
    input = taken;
    last_ = input;
    return Acceptable;
}

} // namespace lists
