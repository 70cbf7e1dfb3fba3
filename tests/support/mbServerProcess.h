#pragma once

// The loopback MusicBrainz web service of scripts/mbServer.py, started as a
// real process for one test, over plain HTTP or over TLS with a certificate
// the test made. It writes every request it receives to a log the test
// reads back.

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

class MbServerProcess {
public:
    MbServerProcess() = default;
    MbServerProcess(const MbServerProcess &) = delete;
    MbServerProcess &operator=(const MbServerProcess &) = delete;

    ~MbServerProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Starts the scenario (see the script); over TLS when cert and key are
    // given. False (with a test failure) when the server did not come up.
    bool start(const QString &scenario, const QString &cert = {}, const QString &key = {})
    {
        if (!dir_.isValid())
            return false;
        logPath_ = dir_.filePath(QStringLiteral("requests.jsonl"));
        QStringList arguments{QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/musicbrainz/scripts/mbServer.py"), scenario,
                              logPath_};
        if (!cert.isEmpty())
            arguments << cert << key;
        process_.setProgram(QStringLiteral("python3"));
        process_.setArguments(arguments);
        process_.start();
        if (!process_.waitForStarted(5000)) {
            ADD_FAILURE() << "python3 did not start";
            return false;
        }
        if (!QTest::qWaitFor([this] { return process_.canReadLine(); }, 10000)) {
            ADD_FAILURE() << "the MusicBrainz test server gave no port: "
                          << process_.readAllStandardError().toStdString();
            return false;
        }
        port_ = process_.readLine().trimmed().toInt();
        return port_ > 0;
    }

    int port() const { return port_; }
    QString url(const char *scheme = "http") const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(port_);
    }

    // The requests received so far, in order: {"line": ..., "headers": {...}}.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> list;
        QFile file(logPath_);
        if (!file.open(QIODevice::ReadOnly))
            return list;
        while (!file.atEnd())
            list.append(QJsonDocument::fromJson(file.readLine()).object());
        return list;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString logPath_;
    int port_ = 0;
};
