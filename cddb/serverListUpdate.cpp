#include "cddb/serverListUpdate.h"

#include "cddb/cddbConnection.h"
#include "cddb/cddbLookup.h"
#include "core/report.h"
#include "core/shared.h"
#include "ui/pages/controlId.h"

#include <QAbstractItemModel>
#include <QString>
#include <memory>
#include <mutex>
#include <string_view>

namespace {

using namespace cddblookup;

constexpr int kServerList = 402;
constexpr int kHttpServerList = 404;
// A server could send sites for ever; a list longer than this is taken as
// far as it went.
constexpr std::size_t kMaxSites = 1000;

std::mutex siteListsMutex;
std::optional<SiteLists> pendingSiteLists;

bool cancelled(const CddbConnection &connection)
{
    return connection.socketError == kSocketInterrupted;
}

enum class Outcome { Delivered, NextServer, Cancelled };

// One server: banner, hello, "sites" and the list it sends.
Outcome askServer(CddbConnection &connection, int type, const ServerEntry &entry, SiteLists &lists)
{
    const auto failed = [&connection] { return cancelled(connection) ? Outcome::Cancelled : Outcome::NextServer; };
    if (!greetServer(connection, type, entry))
        return failed();
    showStatus("Requesting Sites from CDDB Server %s", entry.c_str());
    // Only a reply that announces the list delivers one; any other keeps
    // the lists of an earlier server.
    if (connection.requestSites() != 2)
        return failed();
    showStatus("Reading Sites from CDDB Server %s", entry.c_str());
    lists = SiteLists{};
    FixedText<512> site;
    for (int kind = connection.readSiteLine(site); kind != 0; kind = connection.readSiteLine(site)) {
        (kind == 2 ? lists.http : lists.cddbp).push_back(site.str());
        if (lists.http.size() + lists.cddbp.size() >= kMaxSites)
            break;
    }
    return Outcome::Delivered;
}

// Appends the entries a list does not hold yet, compared without regard to
// case, also against the ones appended before them.
void mergeInto(QObject *page, int listId, const std::vector<std::string> &entries)
{
    QObject *list = page ? findControlObject(page, listId) : nullptr;
    auto *model = list ? list->findChild<QAbstractItemModel *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!model)
        return;
    for (const std::string &entry : entries) {
        const QString text = QString::fromStdString(entry);
        bool present = false;
        for (int row = 0; row < model->rowCount() && !present; ++row)
            present = model->index(row, 0).data(Qt::DisplayRole).toString().compare(text, Qt::CaseInsensitive) == 0;
        const int row = model->rowCount();
        if (!present && model->insertRow(row))
            model->setData(model->index(row, 0), text, Qt::DisplayRole);
    }
}

} // namespace

void updateServerLists(QObject *, ActiveConnection &slot)
{
    auto connection = std::make_unique<CddbConnection>();
    slot.publish(connection.get());

    std::optional<SiteLists> delivered;
    ServerCursor cursor = kBeforeFirstServer;
    ServerEntry entry;
    for (int type = nextServer(entry, cursor); type != kNoServer; type = nextServer(entry, cursor)) {
        // A fresh transport for every server: an entry that opens nothing
        // never talks to the one before.
        connection->closeTransport();
        SiteLists lists;
        const Outcome outcome = askServer(*connection, type, entry, lists);
        if (outcome == Outcome::Delivered)
            delivered = std::move(lists);
        else if (outcome == Outcome::Cancelled)
            break;
    }

    showStatus("%s", "");
    // Cancel must not reach the connection once it is gone.
    slot.clear();
    connection.reset();
    if (delivered) {
        std::lock_guard lock(siteListsMutex);
        pendingSiteLists = std::move(delivered);
    }
}

std::optional<SiteLists> takeSiteLists()
{
    std::lock_guard lock(siteListsMutex);
    std::optional<SiteLists> lists = std::move(pendingSiteLists);
    pendingSiteLists.reset();
    return lists;
}

void mergeSiteLists(QObject *cddbPage)
{
    const std::optional<SiteLists> lists = takeSiteLists();
    if (!lists)
        return;
    mergeInto(cddbPage, kServerList, lists->cddbp);
    mergeInto(cddbPage, kHttpServerList, lists->http);
}
