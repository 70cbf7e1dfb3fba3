// The run with several encoders at once, through the fake tools: how many
// programs run side by side, in which order they start, what is left on
// disk after a failure or Stop, and what the run tells of each file.
#include "run/runFixture.h"

#include <algorithm>

using namespace runtest;

namespace {

// The most programs of the spans that ran at one moment.
int mostAtOnce(const std::vector<Span> &spans)
{
    std::vector<std::pair<double, int>> edges;
    for (const Span &span : spans) {
        edges.emplace_back(span.start, 1);
        edges.emplace_back(span.end < 0 ? 1e18 : span.end, -1);
    }
    std::sort(edges.begin(), edges.end()); // an end before a start at the same time
    int running = 0, most = 0;
    for (const auto &[time, change] : edges)
        most = std::max(most, running += change);
    return most;
}

std::vector<Span> only(const std::vector<Span> &spans, const char *tool)
{
    std::vector<Span> result;
    std::copy_if(spans.begin(), spans.end(), std::back_inserter(result),
                 [tool](const Span &span) { return span.tool == tool; });
    return result;
}

class ParallelRun : public RunFixture {
protected:
    void openParallel(int encoders)
    {
        startProgram();
        settings_.encoders = encoders;
        QObject::connect(job_.get(), &conversion::ConversionJob::fileChanged, job_.get(),
                         [this](const conversion::RunFile &file, conversion::FileStep step, int value) {
                             steps_.push_back({file.index, step, value});
                         });
    }

    struct Told {
        std::size_t file;
        conversion::FileStep step;
        int value;
    };
    // The last step told of a file.
    conversion::FileStep lastStep(std::size_t file) const
    {
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
            if (it->file == file)
                return it->step;
        }
        return conversion::FileStep::Waiting;
    }
    std::vector<Told> steps_;
};

TEST_F(ParallelRun, WavFilesEncodeUpToTheCountAtOnceInListOrder)
{
    openParallel(3);
    qputenv("FAKE_ENCODE_SLEEP", "0.3");
    std::vector<QString> inputs;
    for (int i = 0; i < 7; ++i)
        inputs.push_back(addWavFile(QStringLiteral("song %1.wav").arg(i)));

    convert();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    const std::vector<Span> encodes = spans();
    ASSERT_EQ(encodes.size(), 7u);
    EXPECT_EQ(mostAtOnce(encodes), 3);
    // Started in list order (the scripts' log may have them in any order
    // when they start together).
    std::vector<std::size_t> started;
    for (const Told &told : steps_) {
        if (told.step == conversion::FileStep::Encoding && told.value < 0)
            started.push_back(told.file);
    }
    EXPECT_EQ(started, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    for (const Span &encode : encodes) {
        const auto input = std::find(inputs.begin(), inputs.end(), QString::fromStdString(encode.subject));
        ASSERT_NE(input, inputs.end()) << encode.subject;
        const std::size_t i = std::size_t(input - inputs.begin());
        // Each writes a name of its own beside its MP3 file ...
        const std::string mp3 = mp3Dir().toStdString() + "/song " + std::to_string(i) + ".mp3";
        EXPECT_NE(encode.arguments.find("|" + mp3 + ".part|"), std::string::npos) << encode.arguments;
        // ... and the MP3 file is its output under its own name.
        EXPECT_EQ(readFile(QString::fromStdString(mp3)), readFile(inputs[i]));
        EXPECT_EQ(lastStep(i), conversion::FileStep::Done);
    }
    EXPECT_EQ(dirEntries(mp3Dir()).size(), 7) << dirEntries(mp3Dir()).join(QLatin1Char(' ')).toStdString();
}

TEST_F(ParallelRun, OneGrabberGoesOnBesideTheEncodersWithAtMostTheCountWaiting)
{
    openParallel(2);
    qputenv("FAKE_GRAB_SLEEP", "0.1");
    qputenv("FAKE_ENCODE_SLEEP", "0.6");
    constexpr int kTracks = 6;
    for (int n = 1; n <= kTracks; ++n)
        addTrack(std::uint32_t(n), QStringLiteral("%1 Track").arg(n, 2, 10, QLatin1Char('0')), true, "T");

    convert();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    const std::vector<Span> all = spans();
    const std::vector<Span> grabs = only(all, "grab"), encodes = only(all, "encode");
    ASSERT_EQ(grabs.size(), std::size_t(kTracks));
    ASSERT_EQ(encodes.size(), std::size_t(kTracks));
    EXPECT_EQ(mostAtOnce(grabs), 1) << "two grabbers on one drive";
    EXPECT_EQ(mostAtOnce(encodes), 2);
    for (int k = 0; k < kTracks; ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_EQ(grabs[k].subject, std::to_string(k + 1));
        EXPECT_GE(encodes[k].start, grabs[k].end) << "encoded before its grab ended";
        // The grabbed WAVs that wait when grab k+1 ends: grabbed, not yet encoding.
        int waiting = 0;
        for (int j = 0; j <= k; ++j)
            waiting += encodes[j].start > grabs[k].end;
        EXPECT_LE(waiting, 2);
    }
    // The grabber went on while both encoders ran.
    EXPECT_LT(grabs[2].start, encodes[0].end);
    const QString mp3 = mp3Dir() + QLatin1Char('/');
    for (int n = 1; n <= kTracks; ++n) {
        const QByteArray file = readFile(mp3 + QStringLiteral("%1 Track.mp3").arg(n, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(file.size(), 4 + 128) << n;
        EXPECT_EQ(file.right(128).left(3), QByteArray("TAG")) << n;
    }
    EXPECT_EQ(dirEntries(mp3Dir()).size(), kTracks);
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty()) << dirEntries(tempDir()).join(QLatin1Char(' ')).toStdString();
}

// A failing encoder ends the run once: the others are terminated without an
// error of their own, and no MP3 name holds a half-written file; an MP3 file
// that was there before stays as it was.
TEST_F(ParallelRun, AFailingEncoderEndsTheRunAndLeavesNoHalfFiles)
{
    openParallel(3);
    qputenv("FAKE_ENCODE_SLEEP", "0.4");
    qputenv("FAKE_ENCODE_FAIL_MATCH", "bad");
    qputenv("FAKE_ENCODE_FAIL_FAST", "1");
    qputenv("FAKE_ENCODE_PARTIAL", "1");
    for (const char *name : {"a", "b", "bad", "c", "d"})
        addWavFile(QString::fromLatin1(name) + QStringLiteral(".wav"));
    // The others have begun their files when the failure ends the run.
    qputenv("FAKE_ENCODE_SLEEP", "0.4");
    for (const char *name : {"a.mp3", "bad.mp3"}) {
        QFile old(mp3Dir() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier run's file");
    }

    convert();

    ASSERT_EQ(errors_.size(), 1u) << errors_.back().toStdString();
    EXPECT_EQ(errors_.front(),
              QStringLiteral("%1 returned with errorlevel 3, aborting MP3 encoding.").arg(scriptPath("fakeEncode.sh")));
    // Three began; one terminated before its script had logged its start
    // is not in the log. None after the failure began.
    const std::vector<Span> encodes = spans();
    EXPECT_LE(encodes.size(), 3u);
    for (const Span &encode : encodes)
        EXPECT_TRUE(encode.subject.find("/c.wav") == std::string::npos &&
                    encode.subject.find("/d.wav") == std::string::npos)
            << encode.subject << " was started after the failure";
    for (const char *name : {"a.mp3", "bad.mp3"})
        EXPECT_EQ(readFile(mp3Dir() + QLatin1Char('/') + QLatin1String(name)), QByteArray("an earlier run's file"));
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({QStringLiteral("a.mp3"), QStringLiteral("bad.mp3")}));
    EXPECT_EQ(lastStep(0), conversion::FileStep::Stopped);
    EXPECT_EQ(lastStep(1), conversion::FileStep::Stopped);
    EXPECT_EQ(lastStep(2), conversion::FileStep::Failed);
    EXPECT_FALSE(job_->programsRunning());
}

TEST_F(ParallelRun, StopTerminatesEveryProgramAndLeavesNoPartialFile)
{
    openParallel(3);
    qputenv("FAKE_ENCODE_SLEEP", "5");
    qputenv("FAKE_ENCODE_PARTIAL", "1");
    for (int i = 0; i < 5; ++i)
        addWavFile(QStringLiteral("long %1.wav").arg(i));

    pressConvert();
    ASSERT_TRUE(QTest::qWaitFor([this] { return spans().size() == 3 && dirEntries(mp3Dir()).size() == 3; }, 5000))
        << "the encoders have begun their files";
    EXPECT_EQ(job_->encodesRunning(), 3u);
    stop();
    waitForEnd(10000);

    EXPECT_FALSE(job_->programsRunning());
    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_TRUE(dirEntries(mp3Dir()).isEmpty()) << dirEntries(mp3Dir()).join(QLatin1Char(' ')).toStdString();
    for (const Span &span : spans())
        EXPECT_LT(span.end, 0) << span.subject << " ran to its end";
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(lastStep(i), conversion::FileStep::Stopped) << i;
}

// One encoder writes a name of its own too, and the file gets its final
// name once the encode has ended well.
TEST_F(ParallelRun, OneEncoderAlsoWritesANameOfItsOwnFirst)
{
    openParallel(1);
    const QString input = addWavFile(QStringLiteral("x.wav"));
    convert();
    const std::vector<Span> encodes = spans();
    ASSERT_EQ(encodes.size(), 1u);
    EXPECT_TRUE(encodes[0].arguments.starts_with(input.toStdString() + "|" + mp3Dir().toStdString() + "/x.mp3.part|"))
        << encodes[0].arguments;
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({QStringLiteral("x.mp3")}));
    EXPECT_EQ(readFile(mp3Dir() + QStringLiteral("/x.mp3")), readFile(input));
}

} // namespace
