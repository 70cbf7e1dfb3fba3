#pragma once

#include <optional>
#include <string>
#include <vector>

class QObject;
class ActiveConnection;

// The site lists the server list update job read: CDDB-protocol entries
// ("host:port") and HTTP entries ("http://host:port/path"), in the server's
// order, in the forms the CDDB page's lists hold.
struct SiteLists {
    std::vector<std::string> cddbp;
    std::vector<std::string> http;
};

// The job of 0x1001 on the worker thread: asks every server the CDDB page's
// choice yields (as the lookup picks them) for its site list with "sites",
// the connection published in slot so that Cancel can end it. The lists of
// the last server that delivered one are handed to the page, under a lock,
// before the worker posts its reply; when none did, nothing is handed over.
void updateServerLists(QObject *cddbPage, ActiveConnection &slot);

// The page's side: takes the lists the last job left (none when no server
// delivered one since the last take).
std::optional<SiteLists> takeSiteLists();

// On the reply (0x1001), on the page's thread: appends every entry not yet in
// "~CDDB servers" (402) or "CDDB servers through ~HTTP" (404), compared
// without regard to case, at the end of its list and not selected.
void mergeSiteLists(QObject *cddbPage);
