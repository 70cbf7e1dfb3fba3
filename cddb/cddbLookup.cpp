#include "cddb/cddbLookup.h"

#include "cddb/cddbConnection.h"
#include "cddb/serverLoop.h"
#include "core/report.h"
#include <QCoreApplication>

namespace {

using namespace cddb;

// A server may list matches for ever; the dialog shows this many at most.
constexpr std::size_t kMaxMatches = 1000;

// The close matches of a query, up to the end of the list: the first
// kMaxMatches kept, the rest read and dropped.
std::vector<CddbMatch> readMatches(CddbConnection &connection)
{
    std::vector<CddbMatch> matches;
    CddbMatch match;
    while (connection.readMatchLine(match) == 1)
        if (matches.size() < kMaxMatches)
            matches.push_back(match);
    return matches;
}

// One server: banner, hello, query (with the user's choice among several
// matches) and the record.
Outcome askServer(CddbConnection &connection, const ChosenServer &server, const CddbSettings &settings,
                  const DiscToc &toc, const MatchChooser &chooseMatch, LookupResult &result)
{
    const auto failed = [&connection] { return cancelled(connection) ? Outcome::Cancelled : Outcome::NextServer; };
    if (!greetServer(connection, server, settings))
        return failed();

    showStatus(QCoreApplication::translate("CddbLookup", "Looking for CD information on %1")
                   .arg(report::text(server.entry.c_str())));
    CddbMatch match;
    switch (connection.query(toc, match)) {
    case 1:
        break;
    case 2: {
        const std::vector<CddbMatch> matches = readMatches(connection);
        // Cancelled while the list came: nobody is asked to choose.
        if (connection.cancelled())
            return Outcome::Cancelled;
        match = chooseMatch ? chooseMatch(matches) : CddbMatch{};
        // A cancel while the user chose ends the lookup, whatever was picked.
        if (connection.cancelled())
            return Outcome::Cancelled;
        break;
    }
    case -1:
        // Without a word the user could not tell "no match" from "not asked".
        showError(QCoreApplication::translate("CddbLookup", "CDDB: No match found on %1.")
                      .arg(report::text(server.entry.c_str())));
        return Outcome::NextServer;
    default:
        return failed();
    }
    if (match.discId == 0)
        return Outcome::NextServer;

    showStatus(QCoreApplication::translate("CddbLookup", "Requesting CD information from %1")
                   .arg(report::text(server.entry.c_str())));
    if (!connection.readDisc(match.category.c_str(), match.discId))
        return failed();
    result.disc = connection.disc;
    result.match = match;
    result.server = server.entry;
    return Outcome::Delivered;
}

} // namespace

LookupResult lookupOnServers(const DiscToc &toc, const CddbSettings &settings, CancelToken &token,
                             const MatchChooser &chooseMatch)
{
    LookupResult result;
    askServers(settings, token, AfterDelivery::Stop, [&](CddbConnection &connection, const ChosenServer &server) {
        return askServer(connection, server, settings, toc, chooseMatch, result);
    });
    return result;
}
