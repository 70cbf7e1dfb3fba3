#pragma once

// The project's CDDB test server (tests/cddb/scripts/cddbServer.py) on
// loopback as a real process for one test, with the records the test
// stores, and the xmcd text of such a record.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <vector>

class CddbServerProcess {
public:
    CddbServerProcess() = default;
    CddbServerProcess(const CddbServerProcess &) = delete;
    CddbServerProcess &operator=(const CddbServerProcess &) = delete;
    ~CddbServerProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // records: "category/discid" -> xmcd text.
    bool start(const std::map<QString, QString> &records = {})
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
                                   QStringLiteral("--lifetime"), QStringLiteral("60")});
        if (!process_.waitForStarted(5000) || !QTest::qWaitFor([this] { return process_.canReadLine(); }, 10000)) {
            ADD_FAILURE() << "the CDDB test server did not come up";
            return false;
        }
        port_ = QString::fromLatin1(process_.readLine().trimmed()).section(QLatin1Char(' '), 1).toInt();
        return port_ > 0;
    }

    QString entry() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

    // The protocol commands received so far, in order.
    QStringList commands() const
    {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList commands;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(QLatin1String("C: ")))
                commands << line.mid(3);
        return commands;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString log_;
    int port_ = 0;
};

// An xmcd record: the disc's id (eight hex digits), track frame offsets and
// length in seconds (what an inexact query is matched by), "artist / title"
// and the track titles.
inline QString xmcdRecord(const QString &discId, const std::vector<int> &offsets, int lengthSeconds,
                          const QString &title, const QStringList &tracks)
{
    QString text = QStringLiteral("# xmcd\n#\n# Track frame offsets:\n");
    for (const int offset : offsets)
        text += QStringLiteral("#\t%1\n").arg(offset);
    text += QStringLiteral("#\n# Disc length: %1 seconds\n#\n").arg(lengthSeconds);
    text += QStringLiteral("DISCID=%1\nDTITLE=%2\n").arg(discId, title);
    for (int i = 0; i < tracks.size(); ++i)
        text += QStringLiteral("TTITLE%1=%2\n").arg(i).arg(tracks[i]);
    return text + QStringLiteral("EXTD=from the server\n");
}
