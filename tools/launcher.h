#pragma once

#include "core/strings.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QObject;

// Starts the grabbers and encoders as programs of their own and announces
// each one's end to a window as WM_APPTERMINATENOTIFY (mp1 = application
// handle, mp2 = exit code, 128 + the signal number for a program a signal
// ended). Everything here runs on the main thread.

// An application handle: positive and unique among the programs this process
// started; 0 is "not started". It is not the process id.
using AppHandle = std::intptr_t;

// Session types of the tool types vio and vdm.
inline constexpr std::uint16_t PROG_WINDOWABLEVIO = 2;
inline constexpr std::uint16_t PROG_WINDOWEDVDM = 7;

// Priority classes.
inline constexpr std::uint32_t PRTYC_IDLETIME = 1;
inline constexpr std::uint32_t PRTYC_REGULAR = 2;

struct LaunchRequest {
    FixedText<128> executable;
    FixedText<1024> parameters;                  // split into arguments, see splitArguments
    std::uint16_t sessionType = 0;               // PROG_WINDOWABLEVIO or PROG_WINDOWEDVDM; unused for win32os2
    std::uint32_t priorityClass = PRTYC_REGULAR; // PRTYC_IDLETIME for low priority
    std::int32_t priorityDelta = 0;              // 0 for a grabber, 1 for an encoder
    QObject *notificationWindow = nullptr;       // receives WM_APPTERMINATENOTIFY
};

// Starts a native program (types vio and vdm) in a session window. Returns
// its handle, or 0 after reporting "Could not start %s. errno = %d".
AppHandle startSessionProgram(const LaunchRequest &request);

// Starts a Windows program (type win32os2, through the wrapper named as its
// executable) with NOWIN32LOG=anything added to the environment, and watches
// its session title: once the title begins with "Completed:" the program is
// terminated. Returns its handle, or 0 after reporting the failure.
AppHandle startWin32Program(const LaunchRequest &request);

// Terminates a started program (stands in for WinTerminateApp): SIGTERM to
// its process group, SIGKILL if it has not ended 2 s later. False when the
// handle names no running program. The end notification follows as for any
// other end.
bool terminateApp(AppHandle app);

// True while the program of the handle runs (its end notification has not
// been posted yet).
bool isAppRunning(AppHandle app);

// The parameter string as the program's arguments: split at blanks; double
// quotes group a word and are removed; inside double quotes \" stands for a
// double quote and \\ for a backslash. Nothing else is special.
QStringList splitArguments(std::string_view parameters);

// One argument quoted for a parameter string: "..." with " and \ escaped as
// \" and \\, so splitArguments gives it back unchanged.
std::string quoteArgument(std::string_view argument);

// What a session looks like on screen. The launcher owns the session and
// destroys it when the program ends; destroying it closes its window.
class SessionView {
public:
    virtual ~SessionView() = default;

    // A line of the program's output; an open line (one ended by a carriage
    // return or backspace) is replaced by the line that follows it.
    virtual void addLine(const QString &line, bool open) = 0;

    // The title the program set for its session (win32os2 programs).
    virtual void setSessionTitle(const QString &title) = 0;
};

// Makes the session views. The launcher starts without one (no windows);
// the application registers the real one at start-up.
class SessionViewFactory {
public:
    virtual ~SessionViewFactory() = default;

    // A view titled title, shown and activated. closedByUser is called when
    // the user closes the window; the launcher then terminates the program.
    virtual std::unique_ptr<SessionView> openSession(const QString &title, std::function<void()> closedByUser) = 0;
};

// Registers the factory of session views (nullptr: none). Sessions already
// open keep their views.
void setSessionViewFactory(std::unique_ptr<SessionViewFactory> factory);
