#pragma once

#include "cddb/cddbSettings.h"

#include <memory>

class CddbJobs;
class PageDialog;
class PageProcedure;

// The behaviour of the CDDB page (dialog 400): the two server lists, the
// proxy, the e-mail address and the two file name formats, kept in the
// profile application "CDDB". Update asks jobs for the servers' site lists
// and merges what comes back into the two lists; without jobs Update does
// nothing.
std::unique_ptr<PageProcedure> makeCddbPage(CddbJobs *jobs = nullptr);

// The settings the page's controls hold now, for a job or the track naming.
CddbSettings cddbSettingsOf(const PageDialog &page);

namespace cddbpage {

inline constexpr int kServers = 402;
inline constexpr int kHttpServers = 404;
inline constexpr int kAddServer = 405;
inline constexpr int kDeleteServer = 406;
inline constexpr int kAddHttpServer = 407;
inline constexpr int kDeleteHttpServer = 408;
inline constexpr int kUpdate = 409;
inline constexpr int kNewServer = 411;
inline constexpr int kUseHttp = 412;
inline constexpr int kProxy = 414;
inline constexpr int kTryAll = 415;
inline constexpr int kFormat = 417;
inline constexpr int kEmail = 419;
inline constexpr int kFallbackFormat = 421;

inline constexpr const char *kDefaultFormat = cddb::kDefaultFormat;
inline constexpr const char *kDefaultFallbackFormat = cddb::kDefaultFallbackFormat;

} // namespace cddbpage
