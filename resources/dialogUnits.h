#pragma once

class QFont;

// Dialog units of a font: one horizontal unit is a quarter of its average
// character width, one vertical unit an eighth of its height. Without a font
// the application font is used, the font the dialogs are shown in.
int dialogUnitsX(int units);
int dialogUnitsY(int units);
int dialogUnitsX(int units, const QFont &font);
int dialogUnitsY(int units, const QFont &font);
