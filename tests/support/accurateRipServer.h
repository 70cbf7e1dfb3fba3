#pragma once

// The loopback AccurateRip server of scripts/accurateRipServer.py, a real
// process for one test, serving the dBAR files the test writes under its
// root by their request paths.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

class AccurateRipServer {
public:
    AccurateRipServer() = default;
    AccurateRipServer(const AccurateRipServer &) = delete;
    AccurateRipServer &operator=(const AccurateRipServer &) = delete;

    ~AccurateRipServer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Starts the server; false (with a test failure) when it did not come up.
    bool start()
    {
        if (!root_.isValid())
            return false;
        process_.setProgram(QStringLiteral("python3"));
        process_.setArguments(
            {QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/scripts/accurateRipServer.py"), root_.path()});
        process_.start();
        if (!process_.waitForStarted(5000)) {
            ADD_FAILURE() << "python3 did not start";
            return false;
        }
        if (!QTest::qWaitFor([this] { return process_.canReadLine(); }, 10000)) {
            ADD_FAILURE() << "the AccurateRip server gave no port";
            return false;
        }
        port_ = process_.readLine().trimmed().toInt();
        return port_ > 0;
    }

    // Serves bytes at path ("/accuraterip/...").
    bool serve(const QString &path, const QByteArray &bytes) const
    {
        const QString file = root_.path() + path;
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }

    // The server never answers path.
    bool hang(const QString &path) const { return serve(path + QStringLiteral(".hang"), {}); }

    QString url(const QString &path = {}) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }

    // The request lines received so far, each with its User-Agent after a tab.
    QStringList requests() const
    {
        QFile log(root_.filePath(QStringLiteral("requests.log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir root_;
    QProcess process_;
    int port_ = 0;
};
