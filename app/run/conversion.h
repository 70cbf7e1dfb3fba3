#pragma once

#include <cstdint>

class QWidget;

// The conversion run: encodes the WAV page's files, then grabs and encodes
// the CD page's selected tracks, one program end at a time.
namespace conversion {

// The app handle of the first step, which no program has.
inline constexpr std::intptr_t kStartMarker = -1;

// Convert (50): Convert is already disabled and Stop enabled.
void beginConversion(QWidget *client);
// One step: at the start (app == kStartMarker) and for every
// program end (WM_APPTERMINATENOTIFY: app handle and exit code).
void advanceConversion(std::intptr_t app, int exitCode, QWidget *client);
// Stop (51).
void stopConversion();

// True while a grabber or encoder the run started has not ended yet. The
// run-finished command can come before that: after Stop or a failed tool the
// other program is still being terminated.
bool programsRunning();

} // namespace conversion
