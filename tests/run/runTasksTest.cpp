// Each task of a run on its own, with a real launcher and the stand-in
// tools: the signals it gives for each way its program ends, and what it
// leaves on disk.

#include "run/runTasks.h"
#include "run/runFixture.h"

using namespace runtest;
using namespace wavtest;
using conversion::EncodeTask;
using conversion::GrabTask;
using conversion::RunLedger;

namespace {

// The signals of one task, in order.
struct SignalLog {
    // Percentages go to a list of their own, so the exact comparisons of events do not depend on
    // how often a tool reports progress.
    QStringList events;
    std::vector<int> percents;
};

// Drives single tasks without a ConversionJob. The launcher's ends are only collected in ends_,
// and endOf() takes the run's part by passing the matching one to the task, so a test can look at
// a task both before and after it learns of its end.
class RunTasks : public RunFiles {
protected:
    void SetUp() override
    {
        RunFiles::SetUp();
        // The first callback drops its text. The second fills errors_, where the tests look for
        // the launcher's message or check that there was none.
        report::attachLines([](const QString &) {}, [this](const QString &text) { errors_.append(text); });
        QObject::connect(&launcher_, &Launcher::finished, &launcher_,
                         [this](AppHandle app, int exitCode) { ends_.emplace_back(app, exitCode); });
    }

    EncoderRequest encodeRequest(const std::string &input, const std::string &partial)
    {
        EncoderRequest request{};
        request.encoder.encoderid = "Fake encoder";
        request.encoder.encoderexe = scriptPath("fakeEncode.sh").toStdString();
        request.encoder.encoderout = "-o ";
        request.encoder.encoderacceptsoutput = 1;
        request.inputWavPath = input;
        request.mp3Directory = file("mp3/");
        request.partialName = partial;
        return request;
    }

    GrabberRequest grabRequest(std::uint32_t track, const std::string &target)
    {
        GrabberRequest request{};
        request.grabber.grabberid = "Fake grabber";
        request.grabber.grabberexe = scriptPath("fakeGrab.sh").toStdString();
        request.grabber.grabberin = "-t ";
        request.grabber.grabberout = "-o ";
        // The track number fills this pattern, and the task expects the result in the target's
        // folder: track 3 with the target temp/Artist - Three.wav gives temp/Track03.wav, which is
        // then moved to the target.
        request.grabber.grabbermangling = "Track%02d.wav";
        request.grabber.grabberacceptsoutput = 1;
        request.outputWavPath = target;
        request.trackNumber = track;
        request.drive = "/dev/null";
        return request;
    }

    // Connects the signals both kinds of task have in common. Each test connects finished itself,
    // because a grab's carries the path of its WAV. The log is captured by reference, so it has to
    // be alive whenever the task gives a signal.
    template <class Task> void record(Task &task, SignalLog &log)
    {
        QObject::connect(&task, &Task::started, [&log] { log.events << QStringLiteral("started"); });
        QObject::connect(&task, &Task::progress, [&log](int percent) { log.percents.push_back(percent); });
        QObject::connect(&task, &Task::failed,
                         [&log](int code) { log.events << QStringLiteral("failed %1").arg(code); });
        QObject::connect(&task, &Task::stopped, [&log] { log.events << QStringLiteral("stopped"); });
    }

    // Waits for the program's end and hands it to the task, as the run does.
    template <class Task, class... Stopping> void endOf(Task &task, Stopping... stopping)
    {
        // The wait runs the event loop, which lets the launcher's finished signal arrive. It
        // searches the stored ends, so one that came before this call counts too. If the 20
        // seconds pass, the ASSERT returns from endOf() only, and the calling test goes on to its
        // own checks.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::any_of(ends_.begin(), ends_.end(),
                                   [&](const auto &end) { return end.first == task.app(); });
            },
            20000));
        const auto end = std::find_if(ends_.begin(), ends_.end(), [&](const auto &e) { return e.first == task.app(); });
        // The extra argument exists for grabs, whose programEnded() also takes whether the run is
        // stopping; encode tests pass nothing.
        task.programEnded(end->second, stopping...);
    }

    std::string file(const char *relative) const { return root_.filePath(QString::fromUtf8(relative)).toStdString(); }
    static bool exists(const std::string &path) { return QFile::exists(QString::fromStdString(path)); }
    std::string wavInput(const char *name)
    {
        const std::string path = file("in/") + name;
        // EXPECT and not ASSERT, since ASSERT returns without a value and so does not compile in a
        // function that returns a path.
        EXPECT_TRUE(writePcmWav(QString::fromStdString(path), 2, 1000));
        return path;
    }

    // The tasks are locals of the tests and refer to the launcher and, for encodes, to the ledger,
    // so they are gone before these members are destroyed.
    Launcher launcher_;
    RunLedger ledger_;
    QStringList errors_;
    // Handle and exit code of each ended program, in the order of arrival.
    std::vector<std::pair<AppHandle, int>> ends_;
};

TEST_F(RunTasks, AnEncodeThatEndsWellLeavesItsPartialFileForTheRunToKeep)
{
    const std::string wav = wavInput("song.wav");
    const std::string partial = file("mp3/song.mp3.part");
    // File 4 of the run, taken from the WAV list: its list path is given and the track is 0. A
    // grabbed WAV is the reverse, with an empty list path and its track number.
    EncodeTask task(launcher_, ledger_, 4, wav, 0);
    SignalLog log;
    record(task, log);
    QObject::connect(&task, &EncodeTask::finished, [&log] { log.events << QStringLiteral("finished"); });

    ASSERT_TRUE(task.start(encodeRequest(wav, partial)));
    // The signal has already come when start() returns, before the test waits for anything.
    EXPECT_EQ(log.events, QStringList{QStringLiteral("started")});
    EXPECT_GT(task.app(), 0);
    EXPECT_EQ(task.file(), 4u);
    EXPECT_EQ(task.listFile(), wav);
    EXPECT_EQ(task.input(), wav);
    EXPECT_EQ(task.mp3Target(), file("mp3/song.mp3"));
    EXPECT_EQ(task.partial(), partial);
    EXPECT_TRUE(ledger_.holdsPartial(partial));

    endOf(task);
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("started"), QStringLiteral("finished")}));
    EXPECT_TRUE(exists(partial)) << "kept or removed by the run, not by the task";
    EXPECT_TRUE(exists(wav));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
}

TEST_F(RunTasks, AFailedEncodeLeavesNoOutputAndKeepsItsWav)
{
    qputenv("FAKE_ENCODE_FAIL_MATCH", "bad");
    qputenv("FAKE_ENCODE_FAIL_CODE", "5");
    // Makes the tool write some output before it fails; without that, the missing partial file
    // below would prove nothing about the task's clean-up.
    qputenv("FAKE_ENCODE_PARTIAL", "1");
    const std::string wav = wavInput("bad.wav");
    ledger_.addGrabbedWav(wav); // as if grabbed for track 2
    const std::string partial = file("mp3/bad.mp3.part");
    EncodeTask task(launcher_, ledger_, 0, std::string(), 2);
    SignalLog log;
    record(task, log);
    ASSERT_TRUE(task.start(encodeRequest(wav, partial)));
    endOf(task);
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("started"), QStringLiteral("failed 5")}));
    EXPECT_FALSE(exists(partial));
    EXPECT_FALSE(ledger_.holdsPartial(partial));
    EXPECT_TRUE(exists(wav)) << "the WAV of a failed encode stays for a look at it";
    // The failed encode gives up its partial file but not the claim on the grabbed WAV, which
    // stays recorded along with the file. A terminated encode drops both.
    EXPECT_TRUE(ledger_.ownsGrabbedWav(wav));
}

TEST_F(RunTasks, ATerminatedEncodeIsStoppedWhateverItsExitCodeAndTakesItsGrabbedWav)
{
    // Longer than the 20 seconds endOf() waits, so the test can only pass if terminate() really
    // ends the program.
    qputenv("FAKE_ENCODE_SLEEP", "30");
    qputenv("FAKE_ENCODE_PARTIAL", "1");
    const std::string wav = wavInput("Track01.wav");
    ledger_.addGrabbedWav(wav);
    const std::string partial = file("mp3/Track01.mp3.part");
    EncodeTask task(launcher_, ledger_, 0, std::string(), 1);
    SignalLog log;
    record(task, log);
    ASSERT_TRUE(task.start(encodeRequest(wav, partial)));
    // Terminating before the encoder has written would leave nothing to remove, and the check for
    // the partial file would pass by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return exists(partial); }, 10000));
    EXPECT_TRUE(task.isRunning());
    ASSERT_TRUE(task.terminate());
    endOf(task);
    // Once the end has been handled there is no program left to terminate, and the call says so.
    EXPECT_FALSE(task.terminate());
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("started"), QStringLiteral("stopped")}));
    EXPECT_FALSE(exists(partial));
    EXPECT_FALSE(exists(wav));
    EXPECT_TRUE(ledger_.empty());
}

// Without a partial name the encoder writes the MP3 file itself: a file
// that was there and that a failed encode never touched stays.
TEST_F(RunTasks, AFailedEncodeWritingItsFinalNameLeavesAFileItNeverTouched)
{
    qputenv("FAKE_ENCODE_FAIL_MATCH", "old");
    qputenv("FAKE_ENCODE_FAIL_FAST", "1");
    const std::string wav = wavInput("old.wav");
    const std::string mp3 = file("mp3/old.mp3");
    ASSERT_TRUE(writeText(QString::fromStdString(mp3), "an earlier good file"));
    EncodeTask untouched(launcher_, ledger_, 0, wav, 0);
    ASSERT_TRUE(untouched.start(encodeRequest(wav, std::string())));
    endOf(untouched);
    EXPECT_TRUE(exists(mp3));

    // One that wrote a part of it takes it away.
    qunsetenv("FAKE_ENCODE_FAIL_FAST");
    // FAKE_ENCODE_FAIL_MATCH is still set, so this encode fails as well, but only after writing
    // over the earlier file. Its old content is lost by then, so the task removes what is left.
    qputenv("FAKE_ENCODE_PARTIAL", "1");
    EncodeTask written(launcher_, ledger_, 0, wav, 0);
    ASSERT_TRUE(written.start(encodeRequest(wav, std::string())));
    endOf(written);
    EXPECT_FALSE(exists(mp3));
}

TEST_F(RunTasks, AnEncodeThatCannotStartSaysNothingButTheLaunchersError)
{
    const std::string wav = wavInput("x.wav");
    EncoderRequest request = encodeRequest(wav, file("mp3/x.mp3.part"));
    request.encoder.encoderexe = file("no such encoder");
    EncodeTask task(launcher_, ledger_, 0, wav, 0);
    SignalLog log;
    record(task, log);
    EXPECT_FALSE(task.start(request));
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(task.app(), 0);
    EXPECT_FALSE(task.terminate());
    EXPECT_TRUE(ledger_.empty());
    // ASSERT, because the next check reads errors_[0].
    ASSERT_EQ(errors_.size(), 1);
    // On Linux, errno 2 is ENOENT: no file has that name.
    EXPECT_TRUE(errors_[0].contains(
        QStringLiteral("Could not start %1. errno = 2").arg(QString::fromStdString(file("no such encoder")))))
        << errors_[0].toStdString();
}

TEST_F(RunTasks, AGrabMovesItsFileToTheTargetOrLeavesNothing)
{
    struct Case {
        const char *name;
        const char *failTrack; // FAKE_GRAB_FAIL_TRACK
        bool partial;          // the grabber writes a first part before it ends
        bool stopping;         // the run stops while it grabs
        QString event;
    };
    // The stopping flag changes only a good end: it turns finished into stopped, and the WAV is
    // not kept. A grabber that fails is reported as failed whether or not the run is stopping.
    const Case cases[] = {
        {"ends well", "", false, false, QStringLiteral("finished %1")},
        {"fails", "3", true, false, QStringLiteral("failed 3")},
        {"ends well while the run stops", "", false, true, QStringLiteral("stopped")},
        {"fails while the run stops", "3", true, true, QStringLiteral("failed 3")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("FAKE_GRAB_FAIL_TRACK", c.failTrack);
        if (c.partial)
            qputenv("FAKE_GRAB_PARTIAL", "1");
        else
            qunsetenv("FAKE_GRAB_PARTIAL");
        const std::string target = file("temp/Artist - Three.wav");
        // File index and track differ on purpose, 7 and 3, so that mixing them up would show in
        // the checks below.
        GrabTask task(launcher_, 7, 3);
        SignalLog log;
        record(task, log);
        QObject::connect(&task, &GrabTask::finished, [&log](const std::string &wav) {
            log.events << QStringLiteral("finished %1").arg(QString::fromStdString(wav));
        });
        ASSERT_TRUE(task.start(grabRequest(3, target)));
        EXPECT_EQ(task.target(), target);
        EXPECT_EQ(task.grabberFile(), file("temp/Track03.wav"));
        EXPECT_EQ(task.file(), 7u);
        EXPECT_EQ(task.track(), 3u);
        endOf(task, c.stopping);
        // Only the finished text has a place for the path; QString::arg() prints a warning when
        // there is no placeholder to fill.
        EXPECT_EQ(log.events,
                  (QStringList{QStringLiteral("started"),
                               c.event.contains(u'%') ? c.event.arg(QString::fromStdString(target)) : c.event}));
        const bool kept = c.event.startsWith(QLatin1String("finished"));
        EXPECT_EQ(exists(target), kept);
        // Holds in each case: a good end moves the file to the target, the others remove it.
        EXPECT_FALSE(exists(task.grabberFile()));
        // Clears the way for the next case, which uses the same target and must find neither its
        // file nor an old end.
        QFile::remove(QString::fromStdString(target));
        ends_.clear();
    }
}

TEST_F(RunTasks, AGrabThatWroteNothingSaysWhere)
{
    // The grabber ends well but writes its file where the task does not look.
    const std::string target = file("temp/One.wav");
    GrabberRequest request = grabRequest(1, target);
    request.grabber.grabbermangling = "Elsewhere%02d.wav";
    GrabTask task(launcher_, 0, 1);
    std::vector<std::string> nothing;
    QObject::connect(&task, &GrabTask::wroteNothing, [&nothing](const std::string &wav) { nothing.push_back(wav); });
    ASSERT_TRUE(task.start(request));
    endOf(task, false);
    // The signal names the target the run asked for, temp/One.wav, and not the name the grabber
    // was expected to use.
    EXPECT_EQ(nothing, std::vector<std::string>{target});
    EXPECT_FALSE(exists(target));
    // The task does not know this name, so the test removes the file itself.
    QFile::remove(root_.filePath(QStringLiteral("temp/Track01.wav")));
}

// A grab of an earlier run, retired when a new run began: its end removes
// what it wrote unless the running grab writes the same names.
TEST_F(RunTasks, ARetiredGrabCleansUpOnlyWhatNoRunningGrabWrites)
{
    qputenv("FAKE_GRAB_SLEEP", "30");
    qputenv("FAKE_GRAB_PARTIAL", "1");
    for (const bool inUse : {false, true}) {
        SCOPED_TRACE(inUse);
        const std::string target = file("temp/Two.wav");
        GrabTask task(launcher_, 0, 2);
        SignalLog log;
        record(task, log);
        ASSERT_TRUE(task.start(grabRequest(2, target)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return exists(task.grabberFile()); }, 10000));
        const GrabTask *asked = nullptr;
        // The answer decides about the files: true means a running grab writes the same names, so
        // the old grab's file has to stay. The callback refers to locals of this loop, which
        // outlive the task's end.
        task.retire([&](const GrabTask &old) {
            asked = &old;
            return inUse;
        });
        EXPECT_TRUE(task.retired());
        ASSERT_TRUE(task.terminate());
        endOf(task, true);
        EXPECT_EQ(asked, &task);
        EXPECT_EQ(log.events, QStringList{QStringLiteral("started")}) << "a retired task tells no end";
        EXPECT_EQ(exists(task.grabberFile()), inUse);
        QFile::remove(QString::fromStdString(task.grabberFile()));
        ends_.clear();
    }
}

} // namespace
