#pragma once

#include <QString>
#include <atomic>
#include <functional>

// Progress and error reporting for the whole program. Messages are formatted
// printf-style into a 512-byte buffer. Until the main window has attached its
// status and error lines, status text goes to standard output and errors to
// standard error, one line each. Both may be called from any thread: the
// lines are always set on the main thread.
void showStatus(const char *format, ...) __attribute__((format(printf, 1, 2)));
void showError(const char *format, ...) __attribute__((format(printf, 1, 2)));

namespace report {

inline constexpr int kBufferSize = 512;

using LineSetter = std::function<void(const QString &)>;

// Attaches the two message lines; the error counter starts again at 1.
// Passing empty setters detaches them (reports go to the streams again).
void attachLines(LineSetter status, LineSetter error);
void detachLines();

// The number the next error gets.
int nextErrorNumber();

// Empties the error line (the numbering goes on); nothing while no line is
// attached. Any thread.
void clearErrorLine();

} // namespace report
