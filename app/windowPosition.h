#pragma once

#include <QRect>
#include <QString>
#include <array>
#include <optional>

class QWidget;

// The main window's place in the profile's application "Position": "state"
// (0, 0x0400 minimised, 0x0800 maximised), "x" from the screen's left edge,
// "y" from the screen's bottom edge to the window's bottom edge, "cx", "cy";
// each a number. A minimised or maximised window stores the rectangle it
// returns to when restored.
namespace position {
inline constexpr const char *kApplication = "Position";
inline constexpr int kMinimized = 0x0400; // SWP_MINIMIZE
inline constexpr int kMaximized = 0x0800; // SWP_MAXIMIZE
} // namespace position

// true when all five keys were written.
bool saveWindowPosition(QWidget *frame, const QString &fileName);
// The five values in the order above: state, x, y, cx, cy.
using StoredWindowPosition = std::array<int, 5>;
// Nothing when the profile or one of the five keys is missing, not a number
// or, for "cx" and "cy", below 1.
std::optional<StoredWindowPosition> readWindowPosition(const QString &fileName);
// Places and shows the frame as stored.
void placeWindow(QWidget *frame, const StoredWindowPosition &values);
// true when the frame was placed and shown from the profile; false (nothing
// changed) when readWindowPosition finds nothing.
bool restoreWindowPosition(QWidget *frame, const QString &fileName);

// The place of a first start: the frame's size hint (at least 350 x 229
// dialog units; every column of the track list and the whole button strip),
// bounded by the primary screen's available area and centred on it; shows
// the frame.
void placeWindowByDefault(QWidget *frame);
QRect defaultWindowRect(const QWidget *frame);
