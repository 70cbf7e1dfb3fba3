#pragma once

// The CDDB side of the lookup tests: the test disc and its records, the
// project's CDDB test server (tests/cddb/scripts/cddbServer.py), a server
// that takes the connection and says nothing, a refusing port, and Debian's
// tinyproxy, all on loopback and each stopped when it goes.

#include "cd/discToc.h"
#include "cddb/discId.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace cddbtest {

// The disc of the tests and what a CDDB server stores about it.
struct TestDisc {
    QString image;
    std::uint32_t id = 0;
    QString idText; // eight hex digits, as servers name their records

    // An xmcd record of the disc under another id (0: its own), with the
    // offsets and length an inexact query is matched by.
    QString record(const QString &title, const QStringList &tracks, std::uint32_t otherId = 0) const
    {
        QString text = QStringLiteral("# xmcd\n#\n# Track frame offsets:\n");
        for (int i = 0; i < toc.trackCount(); ++i)
            text += QStringLiteral("#\t%1\n").arg(trackFrameOffset(toc, i));
        text += QStringLiteral("#\n# Disc length: %1 seconds\n#\n").arg(discTotalSeconds(toc));
        text +=
            QStringLiteral("DISCID=%1\nDTITLE=%2\n").arg(otherId ? QString::asprintf("%08x", otherId) : idText, title);
        for (int i = 0; i < tracks.size(); ++i)
            text += QStringLiteral("TTITLE%1=%2\n").arg(i).arg(tracks[i]);
        return text + QStringLiteral("EXTD=from the server\n");
    }

    DiscToc toc;
};

// The project's CDDB test server (scripts/cddbServer.py) on loopback, with
// the records given as category/id -> text.
class CddbServer {
public:
    CddbServer() = default;
    CddbServer(const CddbServer &) = delete;
    CddbServer &operator=(const CddbServer &) = delete;
    ~CddbServer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    bool start(const std::map<QString, QString> &records, const QStringList &options = {})
    {
        if (!dir_.isValid())
            return false;
        QDir data(dir_.filePath(QStringLiteral("data")));
        data.mkpath(QStringLiteral("."));
        for (const auto &[name, text] : records) {
            data.mkpath(name.section(QLatin1Char('/'), 0, 0));
            QFile file(data.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
                return false;
        }
        log_ = dir_.filePath(QStringLiteral("commands.log"));
        process_.start(QStringLiteral("python3"),
                       QStringList{QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/cddb/scripts/cddbServer.py"),
                                   QStringLiteral("--data"), data.path(), QStringLiteral("--log"), log_,
                                   QStringLiteral("--lifetime"), QStringLiteral("60")} +
                           options);
        if (!process_.waitForStarted(5000) || !QTest::qWaitFor([this] { return process_.canReadLine(); }, 10000)) {
            ADD_FAILURE() << "the CDDB server did not come up";
            return false;
        }
        port_ = QString::fromLatin1(process_.readLine().trimmed()).section(QLatin1Char(' '), 1).toInt();
        return port_ > 0;
    }

    QString entry() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }

    // The commands received so far, in order: the line protocol's commands,
    // or the targets of the HTTP requests.
    QStringList commands() const
    {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList commands;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(QLatin1String("C: ")))
                commands << line.mid(3);
            else if (line.startsWith(QLatin1String("GET ")))
                commands << line;
        return commands;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString log_;
    int port_ = 0;
};

// A loopback port that takes connections (the kernel accepts them) and never
// says a word: a job asking it waits until it times out or is cancelled.
class SilentServer {
public:
    SilentServer() = default;
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;
    ~SilentServer()
    {
        if (socket_ >= 0)
            ::close(socket_);
    }

    bool start()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(socket_, 8) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        return port_ > 0;
    }
    QString entry() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    int socket_ = -1;
    int port_ = 0;
};

// A loopback port nobody listens on: connecting to it is refused.
inline QString refusingEntry()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// Debian's tinyproxy on a free loopback port, with a configuration the test
// writes; it closes the client's connection after every response.
class Tinyproxy {
public:
    Tinyproxy() = default;
    Tinyproxy(const Tinyproxy &) = delete;
    Tinyproxy &operator=(const Tinyproxy &) = delete;
    ~Tinyproxy()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    bool start()
    {
        port_ = refusingEntry().section(QLatin1Char(':'), 1).toInt();
        QFile config(dir_.filePath(QStringLiteral("tinyproxy.conf")));
        if (!dir_.isValid() || !config.open(QIODevice::WriteOnly))
            return false;
        config.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 8\nAllow 127.0.0.1\n")
                         .arg(port_)
                         .toLatin1());
        config.close();
        process_.start(QStringLiteral("tinyproxy"), {QStringLiteral("-d"), QStringLiteral("-c"), config.fileName()});
        if (!process_.waitForStarted(5000)) {
            ADD_FAILURE() << "tinyproxy did not start (scripts/setup installs it)";
            return false;
        }
        // Up once it takes connections.
        const bool listening = QTest::qWaitFor(
            [this] {
                const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address.sin_port = htons(std::uint16_t(port_));
                const bool up = ::connect(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
                ::close(probe);
                return up;
            },
            10000);
        if (!listening)
            ADD_FAILURE() << "tinyproxy does not listen";
        return listening;
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

inline const QStringList kSongs{"First Song", "Second Song", "Third Song"};
inline const QStringList kLiveSongs{"First Song (Live)", "Second Song (Live)", "Third Song (Live)"};

} // namespace cddbtest
