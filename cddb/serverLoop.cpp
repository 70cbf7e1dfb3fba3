/*
 * Picks the servers the settings choose and takes one conversation through them in turn.
 * askServers owns the connection and hands it to a callback for each server; a callback can use
 * greetServer, which opens the transport, reads the banner and sends the hello. The steps share
 * their state through the connection: connected says whether openServer got anywhere, while
 * socketError, timedOut and lineTooLong tell the loop why a server failed. The loop therefore
 * reads those fields after the callback and before it moves on to the next server.
 */
#include "cddb/serverLoop.h"

#include "cddb/cddbConnection.h"
#include "cddb/cddbProtocol.h"
#include "core/cancelToken.h"
#include "core/report.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>

namespace cddb {

namespace {

constexpr std::string_view kHttpPrefix = "http://";

// One word of the hello: the server splits the command at blanks, so a
// blank or a control character inside a field would shift the fields after
// it (or, a line feed, start another command).
std::string helloField(std::string_view text, std::string_view fallback)
{
    std::string field(text);
    // The cast matters where char is signed: a byte of a UTF-8 letter would be negative there,
    // pass the "<= ' '" test and be replaced.
    for (char &c : field)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            c = '_';
    return field.empty() ? std::string(fallback) : field;
}

// "30 s", "0.5 s"
std::string secondsText(std::chrono::milliseconds timeout)
{
    // The precision is one decimal: 1500 ms gives "1.5 s", and 40 ms gives "0.0 s".
    char text[32];
    if (timeout.count() % 1000 == 0)
        std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(timeout.count() / 1000));
    else
        std::snprintf(text, sizeof text, "%.1f s", double(timeout.count()) / 1000.0);
    return text;
}

} // namespace

std::vector<ChosenServer> chosenServers(const CddbSettings &settings)
{
    const ServerType type = settings.useHttp ? ServerType::Http : ServerType::Cddbp;
    std::vector<ChosenServer> chosen;
    // Nothing selected without tryAll gives an empty list; askServers then runs no callback and
    // returns false.
    for (const ServerListEntry &item : settings.useHttp ? settings.httpServers : settings.servers)
        if (settings.tryAll || item.selected)
            chosen.push_back({type, ServerEntry(item.text)});
    return chosen;
}

bool cancelled(const CddbConnection &connection)
{
    // Looks at the code the last failed step left behind, not at the cancel signal, so it answers
    // for that step only.
    return connection.socketError == kSocketInterrupted;
}

void openServer(CddbConnection &connection, const ChosenServer &server, std::string_view proxyText)
{
    const ServerEntry &entry = server.entry;
    if (server.type == ServerType::Cddbp) {
        showStatus(QCoreApplication::translate("ServerLoop", "Contacting: %1").arg(report::text(entry.c_str())));
        // "host:port"; the port is CDDB's 8880 unless the entry gives one.
        char host[512] = {};
        int port = 8880;
        // The width 511 leaves room for the NUL. Without ":number" the second conversion fails and
        // port keeps 8880; for ":8880" even the first fails, and host stays empty from its
        // initialiser.
        std::sscanf(entry.c_str(), "%511[^:\n\r]:%d", host, &port);
        if (host[0] != '\0')
            connection.connect(host, port);
        return;
    }
    // "http://host[:port]/script-path"
    const std::string_view text = entry;
    const std::size_t prefix = text.find(kHttpPrefix);
    const std::size_t slash =
        prefix == std::string_view::npos ? std::string_view::npos : text.find('/', prefix + kHttpPrefix.size());
    if (slash == std::string_view::npos) {
        showError(QCoreApplication::translate("ServerLoop", "Invalid URL: %1").arg(report::text(entry.c_str())));
        return;
    }
    const std::string host(text.substr(0, slash));
    const std::string scriptPath(text.substr(slash));
    const ServerEntry proxy(proxyText);
    showStatus(QCoreApplication::translate("ServerLoop", "Contacting: %1")
                   .arg(report::text(proxy.empty() ? entry.c_str() : proxy.c_str())));
    connection.openHttp(host.c_str(), proxy.c_str(), scriptPath.c_str());
}

bool greetServer(CddbConnection &connection, const ChosenServer &server, const CddbSettings &settings)
{
    // openServer returns nothing; connected is how its success shows.
    openServer(connection, server, settings.proxy);
    if (!connection.connected)
        return false;

    showStatus(QCoreApplication::translate("ServerLoop", "Looking at CDDB Server Banner at %1")
                   .arg(report::text(server.entry.c_str())));
    if (!connection.readBanner())
        return false;

    showStatus(QCoreApplication::translate("ServerLoop", "Handshaking with CDDB Server %1")
                   .arg(report::text(server.entry.c_str())));
    // Servers refuse a hello with empty fields: without an e-mail address
    // the program says who it is in general terms.
    HelloText user(kDefaultHelloUser);
    HelloText host(kDefaultHelloHost);
    splitEmail(settings.email, user, host);
    return connection.hello(user.c_str(), host.c_str());
}

std::size_t splitEmail(std::string_view text, HelloText &user, HelloText &host)
{
    const std::string_view email = text;
    if (email.empty())
        return 0;
    const std::string_view address = email;
    // Without "@" the substr below takes the whole text. "a@b@c" gives "a" and "b@c", and "@host"
    // gives "anonymous" and "host".
    const std::size_t at = address.find('@');
    // The hello needs both fields; a bare name is the user's.
    user = helloField(address.substr(0, at), kDefaultHelloUser);
    host = at == std::string_view::npos ? std::string(kDefaultHelloHost)
                                        : helloField(address.substr(at + 1), kDefaultHelloHost);
    return email.size();
}

bool askServers(const CddbSettings &settings, CancelToken &token, AfterDelivery afterDelivery, const AskServer &ask)
{
    CddbConnection connection;
    connection.stepTimeout = settings.stepTimeout;
    connection.trace = settings.trace;
    token.publish(&connection);
    bool delivered = false;
    const int firstError = report::nextErrorNumber();
    for (const ChosenServer &server : chosenServers(settings)) {
        connection.closeTransport();
        connection.timedOut = 0; // an entry that opens nothing did not time out
        connection.lineTooLong = 0;
        // Together with firstError this marks whose errors are on the line. If the marks differ,
        // an earlier server left a message; if the number has not moved after the delivery, this
        // server added none, so only outdated text is cleared.
        const int serverError = report::nextErrorNumber();
        const Outcome outcome = ask(connection, server);
        // Tested before the delivery, so a result that comes with the interrupted code does not
        // count as delivered.
        if (outcome == Outcome::Cancelled || cancelled(connection))
            break;
        if (outcome == Outcome::Delivered) {
            delivered = true;
            // What went wrong with the servers before no longer matters.
            if (serverError != firstError && report::nextErrorNumber() == serverError)
                report::clearErrorLine();
            if (afterDelivery == AfterDelivery::Stop)
                break;
        } else if (connection.lineTooLong) {
            // Comes before the timeout test, so a server that meets both conditions gets one
            // message.
            showError(QCoreApplication::translate("ServerLoop", "CDDB Error: %1 sent a line longer than %2 bytes.")
                          .arg(report::text(server.entry.c_str()), QString::number(kMaxRecordBytes)));
        } else if (connection.timedOut) {
            showError(
                QCoreApplication::translate("ServerLoop", "CDDB Error: %1 did not answer within %2.")
                    .arg(report::text(server.entry.c_str()), report::text(secondsText(settings.stepTimeout).c_str())));
        }
    }
    // Asks the connection's cancel state rather than the last step's error, so a cancel that came
    // between steps is also reported.
    const bool wasCancelled = connection.cancelled();
    // Cancel must not reach the conversation once it is gone.
    token.clear();
    showStatus(wasCancelled ? QCoreApplication::translate("ServerLoop", "CDDB lookup cancelled.") : QString());
    return delivered;
}

} // namespace cddb
