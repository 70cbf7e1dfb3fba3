#include "cddb/serverListUpdate.h"

#include "cddb/cddbConnection.h"
#include "cddb/serverLoop.h"
#include "core/report.h"
#include <QCoreApplication>

namespace {

using namespace cddb;

// A server could send sites for ever; a list longer than this is taken as
// far as it went.
constexpr std::size_t kMaxSites = 1000;

// One server: banner, hello, "sites" and the list it sends.
Outcome askServer(CddbConnection &connection, const ChosenServer &server, const CddbSettings &settings,
                  SiteLists &lists)
{
    const auto failed = [&connection] { return cancelled(connection) ? Outcome::Cancelled : Outcome::NextServer; };
    if (!greetServer(connection, server, settings))
        return failed();
    showStatus(QCoreApplication::translate("ServerListUpdate", "Requesting Sites from CDDB Server %1")
                   .arg(report::text(server.entry.c_str())));
    // Only a reply that announces the list delivers one; any other keeps
    // the lists of an earlier server.
    if (connection.requestSites() != 2)
        return failed();
    showStatus(QCoreApplication::translate("ServerListUpdate", "Reading Sites from CDDB Server %1")
                   .arg(report::text(server.entry.c_str())));
    lists = SiteLists{};
    std::string site;
    for (int kind = connection.readSiteLine(site); kind != 0; kind = connection.readSiteLine(site)) {
        (kind == 2 ? lists.http : lists.cddbp).push_back(site);
        if (lists.http.size() + lists.cddbp.size() >= kMaxSites)
            break;
    }
    return Outcome::Delivered;
}

void mergeInto(QStringList &list, const std::vector<std::string> &entries)
{
    for (const std::string &entry : entries) {
        const QString text = QString::fromStdString(entry);
        if (!list.contains(text, Qt::CaseInsensitive))
            list.push_back(text);
    }
}

} // namespace

SiteListResult updateServerLists(const CddbSettings &settings, CancelToken &token)
{
    SiteListResult result;
    askServers(settings, token, AfterDelivery::AskTheRest, [&](CddbConnection &connection, const ChosenServer &server) {
        SiteLists lists;
        const Outcome outcome = askServer(connection, server, settings, lists);
        if (outcome == Outcome::Delivered)
            result.lists = std::move(lists);
        return outcome;
    });
    return result;
}

MergedServerLists mergeSiteLists(const QStringList &servers, const QStringList &httpServers, const SiteLists &lists)
{
    MergedServerLists merged{servers, httpServers};
    mergeInto(merged.servers, lists.cddbp);
    mergeInto(merged.httpServers, lists.http);
    return merged;
}
