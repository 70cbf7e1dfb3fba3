#pragma once

#include <memory>

class QObject;
class ActiveConnection;
struct CddbConnection;
struct CddbMatch;
struct DiscToc;

// Looks the disc up on the CDDB page's servers, one after the other, until
// one delivers its record: leaves the connection holding it in connection
// (none when no server did) and the disc's category, title and id in match.
// The connection is published in slot while it talks, so Cancel can end it.
// The disc refresh job passes its own copies of lookupConnection and
// lookupMatch and publishes them when it ends.
void lookupOnServers(const DiscToc &toc, QObject *cdPage, ActiveConnection &slot,
                     std::unique_ptr<CddbConnection> &connection, CddbMatch &match);
