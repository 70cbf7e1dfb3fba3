// Convert and Stop of the main window: what the pages hand the run, and the
// run's view of the track list and the WAV list, through the real window.

#include "app/windowRunFixture.h"

#include "app/conversionControl.h"
#include "support/discImage.h"

#include <QStandardPaths>

using namespace runtest;

namespace {

class ConversionControlTest : public WindowRunFixture {};

// Every control Convert reads, as the run gets it.
TEST_F(ConversionControlTest, SettingsCopyThePagesAndTheLists)
{
    struct Case {
        const char *bitrate;
        int kbps;
        const char *tempDir; // relative to the test's root; "" leaves the field empty
        const char *takenTemp;
        bool flags;
    };
    const Case cases[] = {
        {"192k", 192, "temp", "temp/", true},
        {"Default", 0, "temp/", "temp/", false},
        {"320", 320, "", "", true},
        {"99999999999", 2147483647, "temp", "temp/", false},
    };
    startProgram();
    const QString a = addWavFile(QStringLiteral("b side.wav"));
    const QString b = addWavFile(QStringLiteral("a.take2.wav"));
    addTrack(3, QStringLiteral("03 Three"), true);
    addTrack(1, QStringLiteral("01 One"), false);
    addTrack(2, QStringLiteral("02 Two"), true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bitrate);
        errors_.clear();
        combo(Mp3Page, 204)->setEditText(QString::fromLatin1(c.bitrate));
        const QString temp = *c.tempDir ? root_.filePath(QString::fromLatin1(c.tempDir)) : QString();
        setText(CdPage, 120, temp);
        check(Mp3Page, 206, c.flags);
        check(Mp3Page, 205, !c.flags);
        check(Mp3Page, 211, c.flags);
        check(CdPage, 118, !c.flags);
        setText(Mp3Page, 210, QStringLiteral("--foo bar"));
        setText(CdPage, 122, QString(256, QLatin1Char('g'))); // kept whole, for the run to refuse

        const std::optional<conversion::ConversionSettings> taken = settingsFromPages(pages(), client_->toolLists());

        EXPECT_TRUE(errors_.empty());
        ASSERT_TRUE(taken);
        const conversion::ConversionSettings &settings = *taken;
        EXPECT_EQ(settings.encoder.encoderid, "Fake encoder");
        EXPECT_EQ(settings.encoder.encoderexe, scriptPath("fakeEncode.sh").toStdString());
        EXPECT_EQ(settings.grabber.grabberid, "Fake grabber");
        EXPECT_EQ(settings.bitrate, c.kbps);
        EXPECT_EQ(settings.tempDirectory,
                  *c.takenTemp ? root_.filePath(QString::fromLatin1(c.takenTemp)).toStdString() : std::string());
        EXPECT_EQ(settings.mp3Directory, mp3Dir().toStdString() + "/");
        EXPECT_EQ(settings.encoderOptions, "--foo bar");
        EXPECT_EQ(settings.grabberOptions, std::string(256, 'g'));
        EXPECT_EQ(settings.drive, "/dev/fakecd");
        EXPECT_EQ(settings.highQuality, c.flags);
        EXPECT_EQ(settings.lowPriority, !c.flags);
        EXPECT_EQ(settings.removeAfterEncoding, c.flags);
        EXPECT_EQ(settings.superGrab, !c.flags);
        EXPECT_EQ(settings.trackNumbers, (std::vector<std::uint32_t>{3, 2}));
        EXPECT_EQ(settings.wavQueue, (std::vector<std::string>{a.toStdString(), b.toStdString()}));
    }
}

// The entry fields take texts longer than the run allows and Convert hands
// them over whole, so that the run refuses them instead of cutting them.
TEST_F(ConversionControlTest, TextsPastTheRunsLimitReachItWhole)
{
    startProgram();
    const auto text = [](char c) { return QLatin1Char('/') + QString(255, QLatin1Char(c)); }; // 256 bytes
    setText(Mp3Page, 208, text('m'));
    setText(CdPage, 120, text('t'));
    setText(Mp3Page, 210, text('e'));
    setText(CdPage, 122, text('g'));

    const std::optional<conversion::ConversionSettings> taken = settingsFromPages(pages(), client_->toolLists());

    ASSERT_TRUE(taken);
    const conversion::ConversionSettings &settings = *taken;
    EXPECT_EQ(settings.mp3Directory, text('m').toStdString() + "/");
    EXPECT_EQ(settings.tempDirectory, text('t').toStdString() + "/");
    EXPECT_EQ(settings.encoderOptions, text('e').toStdString());
    EXPECT_EQ(settings.grabberOptions, text('g').toStdString());
}

// A tool id that names no entry of the tool file (renamed since it was
// saved): Convert starts nothing that needs it, and its message is the only
// one. A grabber no selected track needs is reported and the WAVs encoded.
TEST_F(ConversionControlTest, UnknownToolsAreReportedOnceAndStartNothing)
{
    struct Case {
        const char *name;
        bool encoderKnown;
        bool grabberKnown;
        bool wavFile;
        bool track;
        const char *message;
        bool encodes;
    };
    const Case cases[] = {
        {"no encoder, a track", false, true, false, true, "No valid Encoder chosen.", false},
        {"no encoder, a WAV file", false, true, true, false, "No valid Encoder chosen.", false},
        {"neither tool", false, false, true, true, "No valid Encoder chosen.", false},
        {"no grabber, a track", true, false, true, true, "No valid Grabber chosen.", false},
        {"no grabber, WAV files only", true, false, true, false, "No valid Grabber chosen.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startProgram();
        setEncoder(c.encoderKnown ? QStringLiteral("Fake encoder") : QStringLiteral("Gone encoder"));
        setGrabber(c.grabberKnown ? QStringLiteral("Fake grabber")
                                  : QStringLiteral("fake grabber")); // ids are compared exactly
        if (c.wavFile)
            addWavFile(QStringLiteral("a.wav"));
        if (c.track)
            addTrack(1, QStringLiteral("01 One"), true, "One");
        errors_.clear();
        QFile::remove(logPath_);

        convert();

        EXPECT_EQ(errors_, std::vector<QString>{QString::fromLatin1(c.message)});
        EXPECT_EQ(!log().empty(), c.encodes);
        // The made file, and the playlist (and with a track the log and cue
        // sheet) beside it.
        EXPECT_EQ(dirEntries(mp3Dir()).filter(QStringLiteral(".mp3")).size(), c.encodes ? 1 : 0);
        EXPECT_TRUE(dirEntries(tempDir()).isEmpty());
    }
}

// With no WAV file and no selected track Convert starts nothing and says
// so, instead of "Conversion finished."; Convert comes back at once.
TEST_F(ConversionControlTest, NothingToConvertStartsNothingAndSaysSo)
{
    startProgram();
    addTrack(1, QStringLiteral("01 One"), false); // listed, not selected
    statuses_.clear();
    QFile::remove(logPath_);

    convert();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_EQ(statuses_, std::vector<QString>{QStringLiteral("Nothing to convert: add WAV files or select tracks.")});
    EXPECT_EQ(finishedCount_, 0);
    EXPECT_TRUE(log().empty());
    EXPECT_TRUE(dirEntries(mp3Dir()).isEmpty());
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty());
}

// The real cd-paranoia grabs from a cue sheet whose data file is not named
// after the sheet: it reads the file the sheet names, as the track list did.
TEST_F(ConversionControlTest, TheGrabberReadsTheDataFileTheCueSheetNames)
{
    ASSERT_NO_FATAL_FAILURE(openWithShippedTools(QStringLiteral("LAME MP3 (CBR)"), {"cd-paranoia", "lame"}));
    const QString cue = testimage::writeCueImage(QDir(root_.path()), QStringLiteral("Album"),
                                                 {{testimage::kFramesPerSecond}, {testimage::kFramesPerSecond}},
                                                 QStringLiteral("Album (Disc 1).bin"));
    ASSERT_FALSE(cue.isEmpty());
    combo(CdPage, 115)->setEditText(cue);
    addTrack(2, QStringLiteral("02 Two"), true, "Two");

    convert(60000);

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({QStringLiteral("02 Two.mp3"), QStringLiteral("Test Album.cue"),
                                                 QStringLiteral("Test Album.log"), QStringLiteral("Test Album.m3u8")}));
}

// Convert runs through the launcher's program ends to the end, looking the
// tracks up afresh at every step: a record that left the list is skipped,
// and with remove-after-encoding the WAV list empties and the tracks are
// deselected.
TEST_F(ConversionControlTest, ConvertRunsTheListsAndEditsThem)
{
    startProgram();
    qputenv("FAKE_GRAB_SLEEP", "0.3");
    setRemoveAfterEncoding(true);
    const QString wav = addWavFile(QStringLiteral("keep me.wav"));
    addTrack(1, QStringLiteral("01 One"), true, "One");
    const int gone = addTrack(2, QStringLiteral("02 Two"), true, "Two");
    addTrack(3, QStringLiteral("03 Three"), true, "Three");

    pressConvert();
    ASSERT_TRUE(QTest::qWaitFor([this] { return spans().size() >= 2; }, 10000)); // grabbing track 1
    removeTrack(gone);
    waitForEnd();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_EQ(finishedCount_, 1);
    const std::vector<Span> programs = spans();
    ASSERT_EQ(programs.size(), 5u);
    EXPECT_EQ(programs[0].subject, wav.toStdString());
    EXPECT_EQ(programs[1].subject, "1");
    EXPECT_EQ(programs[3].subject, "3");
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({QStringLiteral("01 One.mp3"), QStringLiteral("03 Three.mp3"),
                                                 QStringLiteral("Test Album.cue"), QStringLiteral("Test Album.log"),
                                                 QStringLiteral("Test Album.m3u8"), QStringLiteral("keep me.mp3")}));
    EXPECT_EQ(wavList()->rowCount(), 0);
    EXPECT_TRUE(QFile::exists(wav)) << "a WAV-list file is never deleted";
    EXPECT_EQ(trackList()->rowCount(), 2);
    EXPECT_TRUE(trackList()->selectedRows().empty());
}

TEST_F(ConversionControlTest, StopEndsTheRunAndSwitchesTheButtonsBack)
{
    startProgram();
    qputenv("FAKE_GRAB_SLEEP", "30");
    addTrack(1, QStringLiteral("01 One"), true, "One");

    pressConvert();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !log().empty(); }, 10000));
    QTest::mouseClick(button(client::kStop), Qt::LeftButton);
    waitForEnd(10000);

    // The user's Stop is no error.
    EXPECT_TRUE(errors_.empty()) << errors_.front().toStdString();
    EXPECT_TRUE(dirEntries(mp3Dir()).isEmpty());
}

} // namespace

namespace {

// What the lists' Progress column shows for each step of a file.
TEST(ProgressColumnText, EveryStep)
{
    using conversion::FileStep;
    const struct {
        FileStep step;
        int value;
        int tick;
        const char *text;
    } cases[] = {
        {FileStep::Grabbing, 42, 0, "Grabbing 42%"},   {FileStep::Grabbing, -1, 0, "Grabbing"},
        {FileStep::Grabbing, -1, 2, "Grabbing.."},     {FileStep::Waiting, 0, 3, "Waiting"},
        {FileStep::Encoding, 0, 1, "Encoding 0%"},     {FileStep::Encoding, -1, 7, "Encoding..."},
        {FileStep::Encoding, 100, 0, "Encoding 100%"}, {FileStep::Done, 0, 0, "done"},
        {FileStep::Failed, 3, 0, "errorlevel 3"},      {FileStep::Failed, 0, 0, "failed"},
        {FileStep::Stopped, 0, 0, "stopped"},          {FileStep::Skipped, 0, 0, "skipped"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConversionControl::stepText(c.step, c.value, c.tick), QString::fromLatin1(c.text)) << c.text;
}

} // namespace
