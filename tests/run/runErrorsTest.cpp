// A run in which a file fails says so when it ends, with how many failed,
// instead of "Conversion finished.".

#include "run/runFixture.h"

using namespace runtest;

namespace {

class RunErrors : public RunFixture {
protected:
    // The current case's status texts in the order told, filled by the test's own callback instead
    // of the fixture's statuses_.
    QStringList status_;
};

TEST_F(RunErrors, TheEndTellsHowManyFilesFailed)
{
    struct Case {
        const char *name;
        const char *encoder; // "" for the fake encoder
        int goodTracks;
        int longNamedTracks;
        int wavFiles;
        const char *end;
        const char *grabber = ""; // "" for the fake grabber
    };
    const Case cases[] = {
        {"all well", "", 1, 0, 1, "Conversion finished."},
        {"an encoder that writes nothing", "/bin/true", 0, 0, 2, "Conversion finished with errors. 2 files failed."},
        // A name is cut to what the file system takes: no failure.
        {"a track whose name is long", "", 1, 1, 0, "Conversion finished."},
        {"a grabber that writes nothing", "", 2, 0, 1, "Conversion finished with errors. 2 files failed.", "/bin/true"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ToolSetup tools;
        if (*c.encoder)
            tools.encoderExe = QString::fromLatin1(c.encoder);
        if (*c.grabber)
            tools.grabberExe = QString::fromLatin1(c.grabber);
        startProgram(tools);
        lists_ = {};
        ASSERT_TRUE(QDir(mp3Dir()).removeRecursively() && QDir().mkpath(mp3Dir()));
        report::attachLines([this](const QString &text) { status_.push_back(text); }, [](const QString &) {});
        std::uint32_t track = 1;
        for (int i = 0; i < c.goodTracks; ++i, ++track)
            addTrack(track, QStringLiteral("%1 Good").arg(track), true, "Good");
        for (int i = 0; i < c.longNamedTracks; ++i, ++track)
            addTrack(track, QString(600, QLatin1Char('n')), true, "Long");
        for (int i = 0; i < c.wavFiles; ++i)
            addWavFile(QStringLiteral("in%1.wav").arg(i));

        convert();

        ASSERT_FALSE(status_.isEmpty());
        EXPECT_EQ(status_.back(), QString::fromLatin1(c.end)) << status_.join(QStringLiteral(" / ")).toStdString();
        closeProgram();
        status_.clear();
    }
}

} // namespace
