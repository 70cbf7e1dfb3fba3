#include "cddb/cddbLookup.h"

#include "cddb/cddbConnection.h"
#include "core/messages.h"
#include "core/report.h"
#include "core/shared.h"
#include "ui/pages/controlId.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QThread>
#include <QVariant>
#include <QtWidgets/QWidget> // only to see the page window as the QObject it is; nothing of it is called

#include <cstdio>
#include <string_view>
#include <vector>

using namespace cddblookup;

namespace {

constexpr int kServerList = 402;
constexpr int kHttpServerList = 404;
constexpr int kUseHttp = 412;
constexpr int kProxy = 414;
constexpr int kTryAll = 415;
constexpr int kEmail = 419;

constexpr std::string_view kHttpPrefix = "http://";

// The CDDB page's controls belong to the main thread: they are read there
// while the worker waits. A lookup run on the main thread itself (tests)
// reads them directly.
template <typename Read> void onMainThread(Read read)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        read();
    else
        QMetaObject::invokeMethod(app, read, Qt::BlockingQueuedConnection);
}

// The CDDB page, looked up on the main thread (which loads and closes it).
QObject *cddbPage()
{
    return pageTable[CddbPage].window;
}

bool isChecked(const QObject *page, int id)
{
    const QObject *box = page ? findControlObject(page, id) : nullptr;
    return box && box->property("checked").toBool();
}

std::string fieldText(const QObject *page, int id)
{
    const QObject *field = page ? findControlObject(page, id) : nullptr;
    return field ? field->property("text").toString().toStdString() : std::string();
}

struct ServerItem {
    std::string text;
    bool selected = false;
};

// The items of a server list box and their selection, through the list's
// model and selection model: the logic here stays free of widgets.
std::vector<ServerItem> serverItems(const QObject *list)
{
    std::vector<ServerItem> items;
    const auto *model = list ? list->findChild<QAbstractItemModel *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!model)
        return items;
    const QItemSelectionModel *selection = nullptr;
    for (const auto *candidate : list->findChildren<QItemSelectionModel *>(QString(), Qt::FindDirectChildrenOnly))
        if (candidate->model() == model)
            selection = candidate;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        items.push_back(
            {index.data(Qt::DisplayRole).toString().toStdString(), selection && selection->isSelected(index)});
    }
    return items;
}

bool cancelled(const CddbConnection &connection)
{
    return connection.socketError == kSocketInterrupted;
}

// The close matches of a query, up to the end of the list, then the empty
// record that ends it.
std::vector<CddbMatch> readMatches(CddbConnection &connection)
{
    std::vector<CddbMatch> matches;
    CddbMatch match;
    while (connection.readMatchLine(match) == 1)
        matches.push_back(match);
    matches.push_back(CddbMatch{});
    return matches;
}

// Sends 0x1002 to the CD page on its thread and waits until its fuzzy-match
// dialog has closed; the dialog empties choice and copies the user's pick
// into it. Without a page nothing is chosen.
void askForChoice(QObject *cdPage, const std::vector<CddbMatch> &matches, CddbMatch &choice)
{
    choice = CddbMatch{};
    if (!cdPage)
        return;
    auto send = [cdPage, &matches, &choice] {
        ProgramEvent message(msg::showMatchDialog, reinterpret_cast<std::intptr_t>(matches.data()),
                             reinterpret_cast<std::intptr_t>(&choice));
        QCoreApplication::sendEvent(cdPage, &message);
    };
    if (QThread::currentThread() == cdPage->thread())
        send();
    else
        QMetaObject::invokeMethod(cdPage, send, Qt::BlockingQueuedConnection);
}

// One word of the hello: the server splits the command at blanks, so a
// blank or a control character inside a field would shift the fields after
// it (or, a line feed, start another command).
std::string helloField(std::string_view text, std::string_view fallback)
{
    std::string field(text);
    for (char &c : field)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            c = '_';
    return field.empty() ? std::string(fallback) : field;
}

enum class Outcome { Delivered, NextServer, Cancelled };

// One server: banner, hello, query (with the user's choice among several
// matches) and the record.
Outcome askServer(CddbConnection &connection, int type, const ServerEntry &entry, const DiscToc &toc, QObject *cdPage,
                  CddbMatch &match)
{
    const auto failed = [&connection] { return cancelled(connection) ? Outcome::Cancelled : Outcome::NextServer; };
    if (!greetServer(connection, type, entry))
        return failed();

    showStatus("Looking for CD information on %s", entry.c_str());
    match = CddbMatch{};
    switch (connection.query(toc, match)) {
    case 1:
        break;
    case 2:
        askForChoice(cdPage, readMatches(connection), match);
        break;
    case -1:
        return Outcome::NextServer;
    default:
        return failed();
    }
    if (match.discId == 0)
        return Outcome::NextServer;

    showStatus("Requesting CD information from %s", entry.c_str());
    if (!connection.readDisc(match.category.c_str(), match.discId))
        return failed();
    return Outcome::Delivered;
}

} // namespace

void openServer(CddbConnection &connection, int type, const ServerEntry &entry)
{
    if (type == kCddbServer) {
        showStatus("Contacting: %s", entry.c_str());
        // "host:port"; the port is CDDB's 8880 unless the entry gives one.
        char host[512] = {};
        int port = 8880;
        std::sscanf(entry.c_str(), "%511[^:\n\r]:%d", host, &port);
        if (host[0] != '\0')
            connection.connect(host, port);
        return;
    }
    // "http://host[:port]/script-path"
    const std::string_view text = entry.view();
    const std::size_t prefix = text.find(kHttpPrefix);
    const std::size_t slash =
        prefix == std::string_view::npos ? std::string_view::npos : text.find('/', prefix + kHttpPrefix.size());
    if (slash == std::string_view::npos) {
        showError("Invalid URL: %s", entry.c_str());
        return;
    }
    const std::string server(text.substr(0, slash));
    const std::string scriptPath(text.substr(slash));
    ServerEntry proxy;
    readProxyUrl(proxy);
    showStatus("Contacting: %s", proxy.empty() ? entry.c_str() : proxy.c_str());
    connection.openHttp(server.c_str(), proxy.c_str(), scriptPath.c_str());
}

bool greetServer(CddbConnection &connection, int type, const ServerEntry &entry)
{
    openServer(connection, type, entry);
    if (!connection.connected)
        return false;

    showStatus("Looking at CDDB Server Banner at %s", entry.c_str());
    if (!connection.readBanner())
        return false;

    showStatus("Handshaking with CDDB Server %s", entry.c_str());
    // Servers refuse a hello with empty fields: without an e-mail address
    // the program says who it is in general terms.
    HelloText user(kDefaultHelloUser);
    HelloText host(kDefaultHelloHost);
    splitEmail(user, host);
    return connection.hello(user.c_str(), host.c_str());
}

int nextServer(ServerEntry &entry, ServerCursor &cursor)
{
    int type = kNoServer;
    onMainThread([&entry, &cursor, &type] {
        const QObject *page = cddbPage();
        if (!page)
            return;
        const bool http = isChecked(page, kUseHttp);
        const std::vector<ServerItem> items =
            serverItems(findControlObject(page, http ? kHttpServerList : kServerList));
        int index = cursor + 1;
        if (!isChecked(page, kTryAll))
            while (index < int(items.size()) && !items[std::size_t(index)].selected)
                ++index;
        if (index < 0 || index >= int(items.size()))
            return;
        cursor = ServerCursor(index);
        entry = items[std::size_t(index)].text;
        type = http ? kHttpServer : kCddbServer;
    });
    return type;
}

std::size_t readProxyUrl(ServerEntry &proxy)
{
    std::string text;
    onMainThread([&text] { text = fieldText(cddbPage(), kProxy); });
    proxy = text;
    return proxy.size();
}

std::size_t splitEmail(HelloText &user, HelloText &host)
{
    std::string text;
    onMainThread([&text] { text = fieldText(cddbPage(), kEmail); });
    const HelloText email(text);
    if (email.empty())
        return 0;
    const std::string_view address = email.view();
    const std::size_t at = address.find('@');
    // The hello needs both fields; a bare name is the user's.
    user = helloField(address.substr(0, at), kDefaultHelloUser);
    host = at == std::string_view::npos ? std::string(kDefaultHelloHost)
                                        : helloField(address.substr(at + 1), kDefaultHelloHost);
    return email.size();
}

void lookupOnServers(const DiscToc &toc, QObject *cdPage, ActiveConnection &slot,
                     std::unique_ptr<CddbConnection> &connection, CddbMatch &match)
{
    connection = std::make_unique<CddbConnection>();
    match = CddbMatch{};
    slot.publish(connection.get());

    // One conversation serves every server; each server gets a fresh
    // transport, so an entry that opens nothing never talks to the last one.
    bool delivered = false;
    ServerCursor cursor = kBeforeFirstServer;
    ServerEntry entry;
    for (int type = nextServer(entry, cursor); type != kNoServer; type = nextServer(entry, cursor)) {
        connection->closeTransport();
        const Outcome outcome = askServer(*connection, type, entry, toc, cdPage, match);
        if (outcome == Outcome::Delivered) {
            delivered = true;
            break;
        }
        if (outcome == Outcome::Cancelled)
            break;
    }

    // Nothing may reach the connection through the slot once it can go: the
    // page destroys a delivered one when it has built its list.
    slot.clear();
    if (!delivered) {
        connection.reset();
        match = CddbMatch{};
    }
    showStatus("%s", "");
}
