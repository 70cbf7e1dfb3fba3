#include "core/utf8Limit.h"

#include <algorithm>
#include <utility>

namespace {

// UTF-8 bytes of the code point starting at i and its length in QChars.
std::pair<int, int> codePointAt(QStringView text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {4, 2};
    const char16_t u = c.unicode();
    if (u < 0x80)
        return {1, 1};
    if (u < 0x800)
        return {2, 1};
    return {3, 1};
}

// Length in QChars of the code point that ends just before end.
int codePointBefore(QStringView text, qsizetype end)
{
    if (end >= 2 && text.at(end - 1).isLowSurrogate() && text.at(end - 2).isHighSurrogate())
        return 2;
    return 1;
}

bool isUnpaired(QStringView text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

} // namespace

int utf8Bytes(QStringView text)
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const auto [size, chars] = codePointAt(text, i);
        bytes += size;
        i += chars;
    }
    return bytes;
}

void holdToUtf8Limit(QString &text, int &pos, int maxBytes)
{
    pos = std::clamp(pos, 0, int(text.size()));
    if (maxBytes <= 0)
        return;
    // A cut by an editor's own length limit can leave half a surrogate pair.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (isUnpaired(text, i)) {
            text.remove(i, 1);
            if (pos > i)
                --pos;
        }
    }
    int excess = utf8Bytes(text) - maxBytes;
    while (excess > 0 && pos > 0) {
        const int chars = codePointBefore(text, pos);
        excess -= codePointAt(text, pos - chars).first;
        text.remove(pos - chars, chars);
        pos -= chars;
    }
    while (excess > 0 && !text.isEmpty()) {
        const int chars = codePointBefore(text, text.size());
        excess -= codePointAt(text, text.size() - chars).first;
        text.chop(chars);
    }
    pos = std::min(pos, int(text.size()));
}
