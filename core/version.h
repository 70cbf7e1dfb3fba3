#pragma once

// The program's version texts, each as it appears where the program shows
// or sends it.
namespace version {

// The About page and --version: the project's version, given by the build.
inline constexpr const char *kProgram = QUENDRIL_VERSION;
// The CDDB hello: "cddb hello user host QUENDRIL 1.10".
inline constexpr const char *kCddbClientName = "QUENDRIL";
inline constexpr const char *kCddbClient = "1.10";
// The User-Agent of the HTTP requests.
inline constexpr const char *kUserAgent = "QUENDRIL/1.02Alpha";

} // namespace version
