#pragma once

#include <QFont>
#include <QPoint>
#include <QSize>

// The program's dialog font: the desktop's general font, so the pages follow
// the user's choice of face and size; the dialog units measure it.
QFont dialogFont();

// Dialog units of a font: 1 horizontal unit is a quarter of the font's
// average character width, 1 vertical unit an eighth of its height.
int dialogUnitsToPixelsX(int units, const QFont &font = dialogFont());
int dialogUnitsToPixelsY(int units, const QFont &font = dialogFont());
QSize dialogUnitsToPixels(QSize units, const QFont &font = dialogFont());
QPoint dialogUnitsToPixels(QPoint units, const QFont &font = dialogFont());
