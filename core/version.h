#pragma once

#include <string>

// The program's version: one number for the About page, the CDDB hello
// ("cddb hello user host QUENDRIL 1.11") and the HTTP User-Agent
// ("QUENDRIL/1.11", made by net::userAgent).
namespace version {

inline constexpr const char kName[] = "QUENDRIL";
// The project's version, given by the build.
inline constexpr const char kNumber[] = QUENDRIL_VERSION;

// The About page and --version.
inline constexpr const char *kProgram = kNumber;

} // namespace version
