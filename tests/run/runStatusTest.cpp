// The status line follows the run: which file is encoded and which track is
// grabbed, and whether the run finished or was stopped. The session windows
// close with their programs, so this is what stays in sight.

#include "run/runFixture.h"

using namespace runtest;

namespace {

class RunStatus : public RunFixture {
protected:
    void collectStatus()
    {
        report::attachLines([this](const QString &text) { status_.push_back(withoutPrivateFolder(text)); },
                            [this](const QString &text) { errors_.push_back(text.section(QStringLiteral(". "), 1)); });
    }

    QStringList status_;
};

TEST_F(RunStatus, EachStartAndTheEndAreShown)
{
    startProgram();
    collectStatus();
    const QString a = addWavFile(QStringLiteral("a.wav"));
    addTrack(3, QStringLiteral("03 Three"), true, "Three");

    convert();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_EQ(status_, (QStringList{QStringLiteral("Encoding ") + a, QStringLiteral("Grabbing track 3"),
                                    QStringLiteral("Encoding ") + tempDir() + QStringLiteral("/03 Three.wav"),
                                    QStringLiteral("Conversion finished.")}));
}

// Stop ends the run as stopped; a failed tool ends it as a failure with the
// count of failed files.
TEST_F(RunStatus, StopEndsStoppedAndAFailedToolWithErrors)
{
    struct Case {
        const char *name;
        bool stop;
    };
    for (const Case c : {Case{"stop", true}, Case{"failing tool", false}}) {
        SCOPED_TRACE(c.name);
        if (c.stop) {
            qputenv("FAKE_ENCODE_SLEEP", "20");
        } else {
            qunsetenv("FAKE_ENCODE_SLEEP");
            qputenv("FAKE_ENCODE_FAIL_MATCH", "a.wav");
        }
        startProgram();
        collectStatus();
        lists_ = {};
        addWavFile(QStringLiteral("a.wav"));
        addWavFile(QStringLiteral("b.wav"));
        pressConvert();
        if (c.stop) {
            ASSERT_TRUE(QTest::qWaitFor([this] { return !status_.isEmpty(); }, 5000));
            stop();
        }
        waitForEnd();
        ASSERT_FALSE(status_.isEmpty());
        EXPECT_EQ(status_.back(), c.stop ? QStringLiteral("Conversion stopped.")
                                         : QStringLiteral("Conversion finished with errors. 1 file failed."));
        EXPECT_FALSE(status_.contains(QStringLiteral("Conversion finished.")));
        closeProgram();
        status_.clear();
        errors_.clear();
    }
}

} // namespace
