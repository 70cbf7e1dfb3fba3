#pragma once

#include "cddb/cddbSettings.h"
#include "cddb/discInfo.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CancelToken;
struct DiscToc;

// The user's pick among the close matches of a query: the chosen match, or
// an empty one (discId 0) when none was chosen. The worker supplies it.
using MatchChooser = std::function<CddbMatch(const std::vector<CddbMatch> &matches)>;

// What a lookup found: the disc's record and its category, title and id, or
// no record (and an empty match) when no server delivered one.
struct LookupResult {
    std::optional<DiscInfo> disc;
    CddbMatch match;
    std::string server; // the entry of the server that delivered the record
};

// Looks the disc up on the servers of settings, one after the other, until
// one delivers its record. Several close matches are offered through
// chooseMatch, which the lookup waits for; no choice goes on with the next
// server. Cancel reaches the conversation through token.
LookupResult lookupOnServers(const DiscToc &toc, const CddbSettings &settings, CancelToken &token,
                             const MatchChooser &chooseMatch);
