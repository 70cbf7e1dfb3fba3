#pragma once

#include <cstdint>

class QWidget;

// The conversion run: encodes the WAV page's files, then grabs and encodes
// the CD page's selected tracks, one program end at a time.
namespace conversion {

inline constexpr std::intptr_t kStartMarker = -1;

// Convert (50): Convert is already disabled and Stop enabled.
void beginConversion(QWidget *client);
// One step: at the start (app == kStartMarker) and for every program end.
void advanceConversion(std::intptr_t app, int exitCode, QWidget *client);
// Stop (51).
void stopConversion();

} // namespace conversion
