// Two programs' runs with one temporary directory (two users, or two
// profiles, with the same folder set): each grabs into a folder of its own,
// so neither takes the other's tracks, whatever the grabber's fixed names.
#include "run/runFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace runtest;

class SharedTemporary : public RunFixture {};

TEST_F(SharedTemporary, TwoRunsAtOnceKeepTheirOwnTracks)
{
    startProgram();
    qputenv("FAKE_GRAB_MARK", "1");
    qputenv("FAKE_GRAB_SLEEP", "0.5");
    addTrack(1, QStringLiteral("01 One"), true, "One");
    addTrack(2, QStringLiteral("02 Two"), true, "Two");
    ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("mp3/b")));

    // The other run: a launcher and a job of its own, the same temporary
    // directory, another disc and MP3 folder.
    Launcher otherLauncher;
    conversion::ConversionJob other(otherLauncher);
    QObject::connect(&otherLauncher, &Launcher::finished, &other,
                     [&other](AppHandle app, int exitCode) { other.advance(app, exitCode); });
    bool otherDone = false;
    QObject::connect(&other, &conversion::ConversionJob::finished, &other, [&otherDone] { otherDone = true; });
    RunLists otherLists = lists_;
    conversion::ConversionSettings otherSettings = settings_;
    otherSettings.drive = "/dev/otherdisc";
    otherSettings.mp3Directory = asDirectory(mp3Dir() + QStringLiteral("/b"));
    otherSettings.trackNumbers = otherLists.selectedNumbers();

    pressConvert();
    other.begin(otherSettings, otherLists);
    waitForEnd();
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherDone && !other.programsRunning(); }, 30000));

    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    for (const char *track : {"1", "2"}) {
        const QString name =
            QStringLiteral("0%1 %2.mp3").arg(QLatin1String(track), QLatin1String(*track == '1' ? "One" : "Two"));
        EXPECT_TRUE(readFile(mp3Dir() + u'/' + name).startsWith(QByteArray("RIFF /dev/fakecd ") + track))
            << name.toStdString();
        EXPECT_TRUE(
            readFile(mp3Dir() + QStringLiteral("/b/") + name).startsWith(QByteArray("RIFF /dev/otherdisc ") + track))
            << name.toStdString();
    }
    // The runs overlapped: each grabbed while the other was grabbing.
    const std::vector<Span> grabs = [this] {
        std::vector<Span> list;
        for (const Span &span : spans())
            if (span.tool == "grab")
                list.push_back(span);
        return list;
    }();
    ASSERT_EQ(grabs.size(), 4u);
    EXPECT_LT(grabs[1].start, grabs[0].end) << "the two first grabs did not run at once";
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty()) << dirEntries(tempDir()).join(u' ').toStdString();
}

} // namespace
