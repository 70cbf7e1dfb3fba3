#pragma once

#include "cddb/cddbSettings.h"
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CancelToken;
struct CddbConnection;

// The part the disc lookup and the server list update share: which servers
// the settings choose, how one is opened and greeted, and the loop that asks
// them in turn.
namespace cddb {

enum class ServerType : int { Cddbp = 1, Http = 2 };

using ServerEntry = std::string;
using HelloText = std::string;

// What the hello says for a missing user or host part.
inline constexpr const char *kDefaultHelloUser = "anonymous";
inline constexpr const char *kDefaultHelloHost = "localhost";

struct ChosenServer {
    ServerType type = ServerType::Cddbp;
    ServerEntry entry; // the item's text
};

// The servers to ask, in list order: "Use HTTP" picks the HTTP list, else the
// CDDB-protocol list; with "Try all servers" every item, else the selected
// ones only.
std::vector<ChosenServer> chosenServers(const CddbSettings &settings);

// Opens the transport to one server: "host[:port]" directly (port 8880
// unless given; nothing for an empty host), or "http://host[:port]/script-path"
// through proxy when it is not empty. An entry that cannot be used opens
// nothing and leaves the connection unconnected ("Invalid URL: %s" for a bad
// HTTP entry).
void openServer(CddbConnection &connection, const ChosenServer &server, std::string_view proxy);

// Opens the server (openServer), reads its banner and sends the hello with
// the e-mail address's user and host; false at the first step that fails.
bool greetServer(CddbConnection &connection, const ChosenServer &server, const CddbSettings &settings);

// The e-mail address split at its first "@" into user and
// host for the hello. A text without "@" is all user name; a part that is
// missing or empty is kDefaultHelloUser / kDefaultHelloHost; blanks and
// control characters become "_", as each part is one word of the hello. An
// empty address leaves both as they were and gives 0; otherwise the length
// of the address.
std::size_t splitEmail(std::string_view email, HelloText &user, HelloText &host);

// What became of one server.
enum class Outcome { Delivered, NextServer, Cancelled };

// Whether the loop stops at the first server that delivers.
enum class AfterDelivery { Stop, AskTheRest };

using AskServer = std::function<Outcome(CddbConnection &connection, const ChosenServer &server)>;

// The one server loop: asks each chosen server in turn over one
// conversation, each with a fresh transport (so an entry that opens nothing
// never talks to the one before), until a cancel, or a delivery when
// afterDelivery says Stop. The conversation takes the settings' step timeout
// and trace; a server that let a step wait past the timeout is named on the
// error line ("CDDB Error: %s did not answer within 30 s.") and the next one
// asked. When a server delivers, the errors of the ones before it leave the
// error line. The conversation is published in token while it talks, so
// Cancel can end it, and cleared before it goes; the status line is emptied
// at the end, or says "CDDB lookup cancelled.". True when some server
// delivered.
bool askServers(const CddbSettings &settings, CancelToken &token, AfterDelivery afterDelivery, const AskServer &ask);

// Whether a failed step failed because of Cancel.
bool cancelled(const CddbConnection &connection);

} // namespace cddb
