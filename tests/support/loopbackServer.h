#pragma once

#include <map>

// The loopback server of scripts/httpServer.py, started as a real process
// for one test: a scripted HTTP server, a CDDB script over HTTP or a CDDB
// line protocol server. It writes every request it receives to a log the
// test reads back.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

class LoopbackServer {
public:
    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    ~LoopbackServer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Starts the server with a scenario; false (with a test failure) when it
    // did not come up.
    bool start(const QJsonObject &scenario)
    {
        if (!dir_.isValid())
            return false;
        QFile file(dir_.filePath(QStringLiteral("scenario.json")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QJsonDocument(scenario).toJson());
        file.close();
        logPath_ = dir_.filePath(QStringLiteral("requests.jsonl"));
        process_.setProgram(QStringLiteral("python3"));
        process_.setArguments(
            {QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/cddb/scripts/httpServer.py"), file.fileName(), logPath_});
        process_.start();
        if (!process_.waitForStarted(5000)) {
            ADD_FAILURE() << "python3 did not start";
            return false;
        }
        if (!QTest::qWaitFor([this] { return process_.canReadLine(); }, 10000)) {
            ADD_FAILURE() << "the loopback server gave no port";
            return false;
        }
        port_ = process_.readLine().trimmed().toInt();
        return port_ > 0;
    }

    // A scripted HTTP server answering one raw response per request. It
    // closes the connection after an empty response, one that says so, and
    // an HTTP/1.0 one without keep-alive.
    bool startScript(const QStringList &responses, double delay = 0)
    {
        QJsonArray list;
        for (const QString &raw : responses) {
            const bool http10 = raw.startsWith(QLatin1String("HTTP/1.0")) &&
                                !raw.contains(QLatin1String("keep-alive"), Qt::CaseInsensitive);
            const bool close = raw.isEmpty() || raw.contains(QLatin1String("Connection: close")) || http10;
            list.append(QJsonObject{{"raw", raw}, {"delay", delay}, {"close", close}});
        }
        return start(QJsonObject{{"mode", "script"}, {"responses", list}});
    }

    // A server answering each path with its response, however often and on
    // whichever connection it is asked.
    bool startPaths(const std::map<QString, QString> &responses)
    {
        QJsonObject paths;
        for (const auto &[path, raw] : responses)
            paths.insert(path, QJsonObject{{"raw", raw}});
        return start(QJsonObject{{"mode", "paths"}, {"responses", paths}});
    }

    int port() const { return port_; }
    QByteArray url(const char *path = "") const { return "http://127.0.0.1:" + QByteArray::number(port_) + path; }
    QByteArray entry() const { return "127.0.0.1:" + QByteArray::number(port_); }

    // The request heads (or command lines) received so far, in order.
    QStringList requests() const
    {
        QStringList heads;
        QFile file(logPath_);
        if (!file.open(QIODevice::ReadOnly))
            return heads;
        while (!file.atEnd()) {
            const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
            heads.append(line.value(QStringLiteral("request")).toString());
        }
        return heads;
    }

    // The connection number of each request received so far, in order.
    QList<int> connections() const
    {
        QList<int> numbers;
        QFile file(logPath_);
        if (!file.open(QIODevice::ReadOnly))
            return numbers;
        while (!file.atEnd())
            numbers.append(QJsonDocument::fromJson(file.readLine()).object().value(QStringLiteral("connection")).toInt());
        return numbers;
    }

    // The request line of request number i.
    QString requestLine(int i) const
    {
        const QStringList heads = requests();
        return i < heads.size() ? heads[i].section(QStringLiteral("\r\n"), 0, 0) : QString();
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString logPath_;
    int port_ = 0;
};

// Error line texts without their "n. " numbers.
inline QString withoutNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\d+\\. "));
    return QString(text).remove(number);
}
