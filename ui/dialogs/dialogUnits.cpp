#include "ui/dialogs/dialogUnits.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStringList>
#include <cmath>

namespace {

// The desktop's font for windows and dialogs, as its platform theme tells.
QFont chooseDialogFont()
{
    if (!QGuiApplication::instance())
        return QFont();
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

} // namespace

QFont dialogFont()
{
    // Chosen once: the installed fonts do not change while the program runs,
    // and one font object keeps its resolved metrics for every conversion.
    // Never destroyed: a font going after the application would reach its
    // freed font caches.
    if (!QGuiApplication::instance())
        return chooseDialogFont();
    static const QFont *const font = new QFont(chooseDialogFont());
    return *font;
}

namespace {

double averageCharWidth(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const double width = metrics.averageCharWidth();
    // Some fonts report no average width; the width of 'x' is the usual stand-in.
    return width > 0 ? width : metrics.horizontalAdvance(QLatin1Char('x'));
}

int scaled(int units, double base, int divisor)
{
    return int(std::lround(units * base / divisor));
}

} // namespace

int dialogUnitsToPixelsX(int units, const QFont &font)
{
    return scaled(units, averageCharWidth(font), 4);
}

int dialogUnitsToPixelsY(int units, const QFont &font)
{
    return scaled(units, QFontMetricsF(font).height(), 8);
}

QSize dialogUnitsToPixels(QSize units, const QFont &font)
{
    return {dialogUnitsToPixelsX(units.width(), font), dialogUnitsToPixelsY(units.height(), font)};
}

QPoint dialogUnitsToPixels(QPoint units, const QFont &font)
{
    return {dialogUnitsToPixelsX(units.x(), font), dialogUnitsToPixelsY(units.y(), font)};
}
