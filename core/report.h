#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <string_view>

// Progress and error reporting for the whole program. A message is a text of
// the program in the user's language with its arguments already in place,
// e.g. QCoreApplication::translate("Context", "Could not open %1").arg(...),
// so no translated text is ever a format; it is cut to 511 bytes of UTF-8
// with its number. Until the main window has attached its status and error
// lines, status text goes to standard output and errors to standard error,
// one line each. Both may be called from any thread: the lines are always set
// on the main thread.
void showStatus(const QString &text);
void showError(const QString &text);
// A bare C string would show untranslated: pass tr(...) or translate(...).
void showStatus(const char *) = delete;
void showError(const char *) = delete;

namespace report {

// A message's arguments: UTF-8 texts (paths, names, the system's reasons).
inline QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
inline QString text(const char *utf8)
{
    return QString::fromUtf8(utf8 ? utf8 : "");
}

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
