/*
 * Flattens a text list and a row of flags into byte arrays and reads them back, tolerating arrays
 * that were cut short.
 */
#include "cddb/serverList.h"

namespace serverlist {

QByteArray packTexts(const QStringList &texts)
{
    QByteArray data;
    for (const QString &text : texts) {
        data += text.toUtf8();
        data += '\0';
    }
    data += '\0';
    return data;
}

QStringList unpackTexts(const QByteArray &data)
{
    QStringList texts;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\0', start);
        if (end < 0)
            end = data.size();
        // An empty text ends the list unless it is the first: packing one empty text gives two
        // zero bytes, and the second stops the loop.
        if (end == start && !texts.isEmpty())
            break;
        texts.push_back(QString::fromUtf8(data.constData() + start, end - start));
        start = end + 1;
    }
    return texts;
}

QByteArray packSelection(const std::vector<bool> &selected)
{
    // Zero-filled, so only selected items need a write; 8 items take 2 bytes, none take 1.
    QByteArray bitmap(qsizetype(selected.size() / 8 + 1), '\0');
    for (std::size_t i = 0; i < selected.size(); ++i)
        if (selected[i])
            bitmap[qsizetype(i / 8)] = char(bitmap[qsizetype(i / 8)] | (1 << (i % 8)));
    return bitmap;
}

bool isSelected(const QByteArray &bitmap, int index)
{
    if (index < 0 || index / 8 >= bitmap.size())
        return false;
    return (static_cast<unsigned char>(bitmap[index / 8]) >> (index % 8)) & 1;
}

} // namespace serverlist
