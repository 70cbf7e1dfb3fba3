#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// The stored form of the CDDB page's server lists: the item texts, each
// followed by a zero byte, then one more zero byte; and the selection as a
// bitmap of (count / 8) + 1 bytes, item i in bit i % 8 of byte i / 8.
namespace serverlist {

QByteArray packTexts(const QStringList &texts);
// The texts of a stored list: the first always, then up to the empty text
// that ends the list (or the end of the data).
QStringList unpackTexts(const QByteArray &data);

QByteArray packSelection(const std::vector<bool> &selected);
// Bits beyond the bitmap count as not selected.
bool isSelected(const QByteArray &bitmap, int index);

} // namespace serverlist
