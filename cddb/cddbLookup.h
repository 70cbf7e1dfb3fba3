#pragma once

#include "core/strings.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class QObject;
class ActiveConnection;
struct CddbConnection;
struct CddbMatch;
struct DiscToc;

// Looks the disc up on the CDDB page's servers, one after the other, until
// one delivers its record: leaves the connection holding it in connection
// (none when no server did) and the disc's category, title and id in match
// (all zero then). The connection is published in slot while it talks, so
// Cancel can end it; the slot is empty again when this returns. Several close
// matches are offered to the user: 0x1002 is sent to cdPage, on its thread,
// and the lookup waits until the fuzzy-match dialog there has closed.
// The disc refresh job passes its own copies of lookupConnection and
// lookupMatch and publishes them when it ends.
void lookupOnServers(const DiscToc &toc, QObject *cdPage, ActiveConnection &slot,
                     std::unique_ptr<CddbConnection> &connection, CddbMatch &match);

// The server choice of the CDDB page (pageTable's CDDB row), read on the
// page's thread at each call, so a change during a lookup counts from the
// next server on. Shared with the server list update job.
namespace cddblookup {

enum ServerType : int { kNoServer = 0, kCddbServer = 1, kHttpServer = 2 };

// The cursor of the server iteration: an item index, -1 before the first.
using ServerCursor = std::int16_t;
inline constexpr ServerCursor kBeforeFirstServer = -1;

using ServerEntry = FixedText<512>;
using HelloText = FixedText<128>;

// What the hello says for a missing user or host part.
inline constexpr const char *kDefaultHelloUser = "anonymous";
inline constexpr const char *kDefaultHelloHost = "localhost";

} // namespace cddblookup

// The next server after cursor: "Use HTTP (~slower)" (412) picks the HTTP list
// (404, kHttpServer) or the CDDB-protocol list (402, kCddbServer); with "~Try
// all servers" (415) every item in list order, else the selected ones only.
// The item's text (at most 511 bytes) goes into entry; kNoServer after the
// last one.
int nextServer(cddblookup::ServerEntry &entry, cddblookup::ServerCursor &cursor);

// Opens the transport to one server entry of the given type: "host[:port]"
// directly (port 8880 unless given; nothing for an empty host), or
// "http://host[:port]/script-path" through the proxy when one is set. An
// entry that cannot be used opens nothing and leaves the connection
// unconnected ("Invalid URL: %s" for a bad HTTP entry).
void openServer(CddbConnection &connection, int type, const cddblookup::ServerEntry &entry);

// Opens the server entry (openServer), reads its banner and sends the hello
// with the e-mail field's user and host; false at the first step that fails.
bool greetServer(CddbConnection &connection, int type, const cddblookup::ServerEntry &entry);

// The "~Proxy URL" field (414) into proxy; the length of the field's text.
std::size_t readProxyUrl(cddblookup::ServerEntry &proxy);

// The "E-mail (server ~ID)" field (419), at most 127 bytes, split at its first
// "@" into user and host for the hello. A text without "@" is all user name;
// a part that is missing or empty is kDefaultHelloUser / kDefaultHelloHost;
// blanks and control characters become "_", as each part is one word of the
// hello. An empty field leaves both as they were and gives 0; otherwise the
// length of the field's text.
std::size_t splitEmail(cddblookup::HelloText &user, cddblookup::HelloText &host);
