#pragma once

#include <QStringList>
#include <optional>
#include <string>
#include <vector>

class CancelToken;
struct CddbSettings;

// The site lists a server delivered: CDDB-protocol entries ("host:port") and
// HTTP entries ("http://host:port/path"), in the server's order, in the forms
// the CDDB page's lists hold.
struct SiteLists {
    std::vector<std::string> cddbp;
    std::vector<std::string> http;

    friend bool operator==(const SiteLists &, const SiteLists &) = default;
};

// What the update found: the lists of the last server that delivered one, or
// none when no server did.
struct SiteListResult {
    std::optional<SiteLists> lists;
};

// Asks every server the settings choose (as the lookup picks them) for its
// site list with "sites"; Cancel reaches the conversation through token.
SiteListResult updateServerLists(const CddbSettings &settings, CancelToken &token);

// The page's two lists after a delivery: each entry not yet in its list,
// compared without regard to case (also against the ones appended before
// it), appended at the end. The items already there stay as they are.
struct MergedServerLists {
    QStringList servers;
    QStringList httpServers;
};
MergedServerLists mergeSiteLists(const QStringList &servers, const QStringList &httpServers, const SiteLists &lists);
