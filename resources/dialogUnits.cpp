/*
 * Converts dialog units to pixels from the font's metrics, in integer arithmetic.
 */
#include "resources/dialogUnits.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

int dialogUnitsX(int units, const QFont &font)
{
    const int average = QFontMetrics(font).averageCharWidth();
    // Adding half the divisor rounds to nearest: 7 units at width 6 give 44 / 4 = 11.
    return (units * average + 2) / 4;
}

int dialogUnitsY(int units, const QFont &font)
{
    const int height = QFontMetrics(font).height();
    return (units * height + 4) / 8;
}

int dialogUnitsX(int units)
{
    return dialogUnitsX(units, QApplication::font());
}

int dialogUnitsY(int units)
{
    return dialogUnitsY(units, QApplication::font());
}
