#pragma once

#include <Qt>

// Item roles a list model may answer beyond Qt's own.
namespace itemrole {

// About how many characters the cell's text has, as a number, without the
// text being made: a list that looks for its longest names asks this first
// and makes the text only when the model gives no answer.
inline constexpr int kTextLength = Qt::UserRole + 0x4C;

} // namespace itemrole
