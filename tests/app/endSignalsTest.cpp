// A kill, Ctrl+C or the session's end while a run goes on: the window closes
// as its close button does, so nothing the run was making stays. (The
// program itself, started and signalled from outside, is in startupTest.)

#include "app/endSignals.h"
#include "app/windowRunFixture.h"
#include "support/boundedChild.h"

#include <csignal>
#include <set>
#include <unistd.h>

using namespace runtest;

namespace {

QStringList privateFolders()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("quendril-*")}, QDir::Dirs);
}

class EndSignalDuringRun : public WindowRunFixture, public ::testing::WithParamInterface<int> {};

TEST_P(EndSignalDuringRun, ClosesTheWindowAndLeavesNothingHalfMade)
{
    qputenv("FAKE_ENCODE_SLEEP", "60");
    qputenv("FAKE_ENCODE_PARTIAL", "1");
    startProgram();
    setText(CdPage, 120, QString()); // the run's own temporary folder
    addTrack(1, QStringLiteral("01 One"), true, "One");
    bool closed = false;
    QObject::connect(client_.get(), &ClientWindow::closed, client_.get(), [&closed] { closed = true; });
    EndSignals endSignals([this] { client_->closeWindow(); });
    const QStringList before = privateFolders();

    pressConvert();
    // The encoder has begun its file; the grabbed WAV waits in the run's folder.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dirEntries(mp3Dir()).isEmpty(); }, 30000));
    QString privateFolder;
    for (const QString &name : privateFolders()) {
        const QString path = QDir(QDir::tempPath()).filePath(name);
        if (!before.contains(name) && !QDir(path).isEmpty(QDir::Files))
            privateFolder = path;
    }
    ASSERT_FALSE(privateFolder.isEmpty());
    EXPECT_EQ(endSignals.received(), 0);

    ASSERT_EQ(::kill(::getpid(), GetParam()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&closed] { return closed; }, 20000));
    EXPECT_EQ(endSignals.received(), GetParam());
    EXPECT_FALSE(client_->conversion().programsRunning());
    EXPECT_TRUE(dirEntries(mp3Dir()).isEmpty()) << dirEntries(mp3Dir()).join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(privateFolder)) << privateFolder.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalDuringRun, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &signal) {
                             return std::string(sigabbrev_np(signal.param));
                         });

// The first signal only asks for the close; a second, of any of the three,
// ends the process at once, as when the close hangs. endBy ends the process
// as the signal itself would.
TEST(EndSignals, TheFirstAsksTheSecondEndsAtOnce)
{
    struct Case {
        const char *name;
        std::vector<int> sent;
        int exitCode; // of the child
    };
    const Case cases[] = {
        {"one", {SIGTERM}, 0},
        {"two of a kind", {SIGINT, SIGINT}, 128 + SIGINT},
        {"two kinds", {SIGHUP, SIGTERM}, 128 + SIGTERM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exitCodeInChild([&c] {
                      const EndSignals endSignals({});
                      for (const int signalNumber : c.sent)
                          std::raise(signalNumber);
                      return true;
                  }),
                  c.exitCode);
    }
    EXPECT_EQ(exitCodeInChild([]() -> bool { EndSignals::endBy(SIGINT); }), 128 + SIGINT);
}

// Once the object is gone, the signals do what they did before.
TEST(EndSignals, TheDestructorPutsThePreviousHandlingBack)
{
    EXPECT_EQ(exitCodeInChild([] {
                  std::signal(SIGHUP, SIG_IGN);
                  {
                      const EndSignals endSignals({});
                  }
                  std::raise(SIGHUP);
                  struct sigaction now = {};
                  sigaction(SIGHUP, nullptr, &now);
                  return now.sa_handler == SIG_IGN;
              }),
              0);
}

} // namespace
