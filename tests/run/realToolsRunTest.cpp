// A whole run with the real programs of the shipped tool file: cd-paranoia
// reads a disc image the test makes, lame encodes, the run tags the MP3s.

#include "run/runFixture.h"
#include "support/discImage.h"

#include <QStandardPaths>
#include <cmath>
#include <cstdlib>

using namespace runtest;

namespace {

// disc.bin and disc.cue in directory, a tone per track; returns the cue
// sheet's path.
QString makeDiscImage(const QString &directory)
{
    QDir().mkpath(directory);
    const QString cue = testimage::writeCueImage(QDir(directory), QStringLiteral("disc"), {{90}, {120}});
    EXPECT_FALSE(cue.isEmpty());
    return cue;
}

class RealToolsRun : public RunFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(RealToolsRun, GrabsADiscImageAndEncodesTaggedMp3s)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("cd-paranoia")).isEmpty())
        << "cd-paranoia is not installed (scripts/setup installs it)";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())
        << "lame is not installed (scripts/setup installs it)";

    ASSERT_TRUE(QFile::copy(QStringLiteral(QUENDRIL_SOURCE_DIR "/quendril.cfg"),
                            root_.filePath(QStringLiteral("quendril.cfg"))));
    openSession();
    setGrabber(QStringLiteral("cd-paranoia"));
    setEncoder(QStringLiteral("LAME MP3 (CBR)"));
    setSuperGrab(GetParam());
    const QString cue = makeDiscImage(root_.filePath(QStringLiteral("disc image")));
    settings_.drive = cue.toStdString();
    addTrack(1, QStringLiteral("01 Sine A"), true, "Sine A");
    addTrack(2, QStringLiteral("02 Sine B"), true, "Sine B");
    const auto before = untouchable();

    convert(120000);

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({QStringLiteral("01 Sine A.mp3"), QStringLiteral("02 Sine B.mp3")}));
    for (const char *name : {"01 Sine A", "02 Sine B"}) {
        const QByteArray mp3 = readFile(mp3Dir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".mp3"));
        ASSERT_GT(mp3.size(), 1000) << name;
        // The ID3v2.4 tag first, the title in it whole and in UTF-8, then
        // the MPEG audio frames (lame writes no tag of its own here) ...
        ASSERT_EQ(mp3.left(4), QByteArray("ID3\x04", 4)) << name;
        const int tagSize =
            10 + ((mp3.at(6) & 0x7F) << 21 | (mp3.at(7) & 0x7F) << 14 | (mp3.at(8) & 0x7F) << 7 | (mp3.at(9) & 0x7F));
        EXPECT_TRUE(mp3.left(tagSize).contains(QByteArray(name + 3))) << name;
        EXPECT_EQ(quint8(mp3.at(tagSize)), 0xFF) << name;
        EXPECT_EQ(quint8(mp3.at(tagSize + 1)) & 0xE0, 0xE0) << name;
        // ... and the run's ID3v1 tag last, once.
        const QByteArray tag = mp3.right(128);
        ASSERT_EQ(tag.left(3), QByteArray("TAG"));
        EXPECT_EQ(tag.mid(3, 30).trimmed(), QByteArray(name + 3));
        EXPECT_EQ(tag.mid(33, 30).trimmed(), QByteArray("Test Artist"));
        EXPECT_EQ(tag.mid(63, 30).trimmed(), QByteArray("Test Album"));
        EXPECT_EQ(tag.mid(93, 4), QByteArray("2026"));
        EXPECT_EQ(quint8(tag.at(127)), 17);
        EXPECT_NE(mp3.mid(mp3.size() - 256, 3), QByteArray("TAG"));
    }
    EXPECT_TRUE(dirEntries(tempDir()).isEmpty()) << dirEntries(tempDir()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(untouchable(), before);
}

// With "ID3v2 tag" off an MP3 file of a track starts with its audio and
// ends with the ID3v1 tag alone, as before there was an ID3v2 tag.
TEST_F(RunFixture, WithoutTheId3v2TagTheMp3StartsWithItsAudio)
{
    for (const char *tool : {"cd-paranoia", "lame"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is not installed (scripts/setup installs it)";
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUENDRIL_SOURCE_DIR "/quendril.cfg"),
                            root_.filePath(QStringLiteral("quendril.cfg"))));
    openSession();
    setGrabber(QStringLiteral("cd-paranoia"));
    setEncoder(QStringLiteral("LAME MP3 (CBR)"));
    settings_.id3v2Tag = false;
    settings_.drive = makeDiscImage(root_.filePath(QStringLiteral("disc image"))).toStdString();
    addTrack(1, QStringLiteral("01 Sine A"), true, "Sine A");

    convert(120000);

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    const QByteArray mp3 = readFile(mp3Dir() + QStringLiteral("/01 Sine A.mp3"));
    ASSERT_GT(mp3.size(), 1000);
    EXPECT_EQ(quint8(mp3.at(0)), 0xFF);
    EXPECT_EQ(mp3.right(128).left(3), QByteArray("TAG"));
}

// A track encoded to FLAC carries its names as Vorbis comments inside the
// file and no ID3 tag, which is for MP3 files only.
TEST_F(RunFixture, FlacTracksGetVorbisCommentsAndNoId3Tag)
{
    for (const char *tool : {"cd-paranoia", "flac"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is not installed (scripts/setup installs it)";
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUENDRIL_SOURCE_DIR "/quendril.cfg"),
                            root_.filePath(QStringLiteral("quendril.cfg"))));
    openSession();
    setGrabber(QStringLiteral("cd-paranoia"));
    setEncoder(QStringLiteral("FLAC (lossless)"));
    settings_.drive = makeDiscImage(root_.filePath(QStringLiteral("disc image"))).toStdString();
    addTrack(2, QStringLiteral("02 Sine B"), true, "Sine B");

    convert(120000);

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    ASSERT_EQ(dirEntries(mp3Dir()), QStringList({QStringLiteral("02 Sine B.flac")}));
    const QByteArray flac = readFile(mp3Dir() + QStringLiteral("/02 Sine B.flac"));
    EXPECT_TRUE(flac.startsWith("fLaC"));
    EXPECT_TRUE(flac.contains("TITLE=Sine B"));
    EXPECT_TRUE(flac.contains("ARTIST=Test Artist"));
    EXPECT_TRUE(flac.contains("TRACKNUMBER=2"));
    EXPECT_NE(flac.right(128).left(3), QByteArray("TAG")) << "no ID3v1 tag after the FLAC stream";
}

// lame on a full file system: the error line keeps lame's own words, which
// went away with its console window.
TEST_F(RunFixture, AFullDiskIsToldInTheEncodersOwnWords)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())
        << "lame is not installed (scripts/setup installs it)";
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUENDRIL_SOURCE_DIR "/quendril.cfg"),
                            root_.filePath(QStringLiteral("quendril.cfg"))));
    const QString full = root_.filePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(full));
    const QByteArray mountPoint = QFile::encodeName(full);
    ASSERT_EQ(std::system(("mount -t tmpfs -o size=64k quendriltest '" + mountPoint + "'").constData()), 0)
        << "the tests run as root and mount a small tmpfs";
    struct Unmount {
        QByteArray point;
        ~Unmount() { (void)std::system(("umount '" + point + "'").constData()); }
    } unmount{mountPoint};

    openSession();
    setEncoder(QStringLiteral("LAME MP3 (CBR)"));
    setMp3Directory(full);
    addWavFile(QStringLiteral("long.wav"), 10); // about 160 KB of MP3 at 128 kbit/s

    convert(120000);

    ASSERT_EQ(errors_.size(), 1u);
    const QString prefix = QStringLiteral("%1 returned with errorlevel 1, aborting MP3 encoding: ")
                               .arg(QString::fromStdString(settings_.encoder.encoderexe));
    EXPECT_TRUE(errors_.front().startsWith(prefix)) << errors_.front().toStdString();
    // lame writes its error on the line its progress meter left open.
    EXPECT_TRUE(errors_.front().endsWith(QLatin1String("Error writing mp3 output"))) << errors_.front().toStdString();
    EXPECT_FALSE(errors_.front().contains(QLatin1Char('\033')));
}

INSTANTIATE_TEST_SUITE_P(SuperGrab, RealToolsRun, ::testing::Bool(), [](const ::testing::TestParamInfo<bool> &mode) {
    return mode.param ? std::string("On") : std::string("Off");
});

// The same disc image ripped with one encoder and with four gives the same
// files, tags and audio; with four the drive still has one grabber at a
// time, and every file's progress ends in "done".
TEST_F(RealToolsRun, FourEncodersRipTheSameFilesAsOne)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("cd-paranoia")).isEmpty())
        << "cd-paranoia is not installed (scripts/setup installs it)";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())
        << "lame is not installed (scripts/setup installs it)";
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUENDRIL_SOURCE_DIR "/quendril.cfg"),
                            root_.filePath(QStringLiteral("quendril.cfg"))));
    const QString cue = makeDiscImage(root_.filePath(QStringLiteral("disc image")));
    std::map<int, std::map<QString, QByteArray>> made;
    for (const int encoders : {1, 4}) {
        SCOPED_TRACE(encoders);
        openSession();
        setGrabber(QStringLiteral("cd-paranoia"));
        setEncoder(QStringLiteral("LAME MP3 (CBR)"));
        settings_.drive = cue.toStdString();
        settings_.encoders = encoders;
        settings_.grabberOptions = "-e"; // its progress on the pipe
        lists_.tracks.clear();
        addTrack(1, QStringLiteral("01 Sine A"), true, "Sine A");
        addTrack(2, QStringLiteral("02 Sine B"), true, "Sine B");
        int grabbing = 0, mostGrabbing = 0, told = 0;
        std::map<std::size_t, conversion::FileStep> last;
        QObject::connect(job_.get(), &conversion::ConversionJob::fileChanged, job_.get(),
                         [&](const conversion::RunFile &file, conversion::FileStep step, int value) {
                             if (step == conversion::FileStep::Grabbing && value < 0)
                                 mostGrabbing = std::max(mostGrabbing, ++grabbing);
                             if (step == conversion::FileStep::Waiting)
                                 --grabbing;
                             told += value > 0;
                             last[file.index] = step;
                         });

        convert(120000);

        EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
        EXPECT_EQ(mostGrabbing, 1);
        EXPECT_GT(told, 2) << "no tool told its progress";
        EXPECT_EQ(last.size(), 2u);
        for (const auto &[file, step] : last)
            EXPECT_EQ(step, conversion::FileStep::Done) << file;
        for (const QString &name : dirEntries(mp3Dir())) {
            made[encoders][name] = readFile(mp3Dir() + QLatin1Char('/') + name);
            QFile::remove(mp3Dir() + QLatin1Char('/') + name);
        }
        EXPECT_TRUE(dirEntries(tempDir()).isEmpty());
    }
    ASSERT_EQ(made[1].size(), 2u);
    EXPECT_EQ(made[1], made[4]);
}

} // namespace
