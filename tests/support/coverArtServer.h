#pragma once

#include <algorithm>

// The loopback Cover Art Archive of scripts/coverArtServer.py, started as a
// real process for one test with its routes (see the script). It writes
// every request it receives to a log the test reads back.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

class CoverArtServer {
public:
    CoverArtServer() = default;
    CoverArtServer(const CoverArtServer &) = delete;
    CoverArtServer &operator=(const CoverArtServer &) = delete;

    ~CoverArtServer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Starts the server with routes {path: answer}; false (with a test
    // failure) when it did not come up.
    bool start(const QJsonObject &routes)
    {
        if (!dir_.isValid())
            return false;
        QFile scenario(dir_.filePath(QStringLiteral("scenario.json")));
        if (!scenario.open(QIODevice::WriteOnly))
            return false;
        scenario.write(QJsonDocument(QJsonObject{{"routes", routes}}).toJson());
        scenario.close();
        logPath_ = dir_.filePath(QStringLiteral("requests.jsonl"));
        process_.setProgram(QStringLiteral("python3"));
        process_.setArguments({QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/scripts/coverArtServer.py"),
                               scenario.fileName(), logPath_});
        process_.start();
        if (!process_.waitForStarted(5000)) {
            ADD_FAILURE() << "python3 did not start";
            return false;
        }
        if (!QTest::qWaitFor([this] { return process_.canReadLine(); }, 10000)) {
            ADD_FAILURE() << "the Cover Art Archive stand-in gave no port: "
                          << process_.readAllStandardError().toStdString();
            return false;
        }
        port_ = process_.readLine().trimmed().toInt();
        return port_ > 0;
    }

    // The server's address, as the setting "Cover art server" holds one.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

    // The request lines received so far, in order ("GET /release/... HTTP/1.1").
    // The request lines in order; Qt's network access may send a request a
    // second time when the server closed the connection it kept (the stand-in
    // closes after every answer), and such a repeat right after the request
    // itself is left out.
    QStringList requestLines() const
    {
        QStringList lines = allRequestLines();
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        return lines;
    }

    QStringList allRequestLines() const
    {
        QStringList lines;
        QFile file(logPath_);
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        while (!file.atEnd())
            lines << QJsonDocument::fromJson(file.readLine()).object().value(QStringLiteral("line")).toString();
        return lines;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString logPath_;
    int port_ = 0;
};
