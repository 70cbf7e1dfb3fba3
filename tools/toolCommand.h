#pragma once

#include "tools/launcher.h"
#include "tools/toolDefinitions.h"

#include <string>
#include <string_view>

// What the grabber and encoder commands share.

namespace toolcommand {

// The longest parameter string a tool is given.
inline constexpr std::size_t kMaxParameters = 1023;

// The one place where the tool file's words become a launch. The type: vio
// and vdm start as native programs in a session window, win32os2 as a
// Windows program whose title is watched; any other type starts nothing and
// gives 0, without a word.
AppHandle launch(Launcher &launcher, ProgramType type, LaunchRequest &request);

// The launch of a tool: its parameter string split into the arguments once
// here, idle priority when low priority is asked for, else regular priority
// raised by delta.
LaunchRequest makeLaunchRequest(std::string_view executable, std::string_view parameters, bool lowPriority,
                                std::int32_t delta);

// A word of a parameter string that must reach the tool as one argument:
// quoted (with " and \ escaped) only when it holds a blank or a quote, so
// plain paths stay as the tool file's author wrote them. An empty word is ""
// so that it still is an argument (an empty drive text must not let the
// track number take its place).
std::string quoteIfNeeded(std::string_view word);

// "/" added to a directory that is not empty and does not end in one.
std::string withSlash(std::string_view directory);

} // namespace toolcommand
