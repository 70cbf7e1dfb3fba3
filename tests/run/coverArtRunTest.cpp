// The disc's front cover in a run with the real programs of the shipped tool
// file: cd-paranoia grabs a disc image, each encoder makes its files, the
// run embeds the cover in every file of a track, as mutagen reads it back,
// and writes it once beside them.

#include "run/runFixture.h"
#include "support/discImage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

using namespace runtest;

namespace {

const QString kReadPictures = QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/scripts/readPictures.py");

QByteArray coverFile(const char *name)
{
    QFile file(QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/data/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pictures mutagen finds in the file, in its order.
QJsonArray picturesOf(const QString &kind, const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {kReadPictures, kind, path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "readPictures.py failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

struct CoverCase {
    const char *name;
    const char *encoder; // the shipped entry
    const char *kind;    // readPictures.py's
    const char *extension;
    const char *picture; // tests/support/data
    const char *mime;
    const char *besides; // the picture's name beside the files
};

class CoverArtRun : public RunFixture, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(CoverArtRun, EveryFileOfTheDiscHoldsTheCoverAndOneIsBesideThem)
{
    const CoverCase &c = GetParam();
    for (const char *tool : {"cd-paranoia", "lame", "flac", "oggenc", "opusenc", "/usr/bin/python3"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is not installed (scripts/setup installs it)";
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUENDRIL_SOURCE_DIR "/quendril.cfg"),
                            root_.filePath(QStringLiteral("quendril.cfg"))));
    openSession();
    setGrabber(QStringLiteral("cd-paranoia"));
    setEncoder(QString::fromLatin1(c.encoder));
    const QString imageDir = root_.filePath(QStringLiteral("image"));
    QDir().mkpath(imageDir);
    const QString cue = testimage::writeCueImage(QDir(imageDir), QStringLiteral("disc"), {{75}, {90}});
    ASSERT_FALSE(cue.isEmpty());
    settings_.drive = cue.toStdString();
    const QByteArray served = coverFile(c.picture);
    ASSERT_FALSE(served.isEmpty());
    settings_.coverArt = served.toStdString();
    addTrack(1, QStringLiteral("01 One"), true, "One");
    addTrack(2, QStringLiteral("02 Two"), true, "Two");

    convert(120000);

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    const QString ext = QLatin1Char('.') + QLatin1String(c.extension);
    EXPECT_EQ(dirEntries(mp3Dir()),
              QStringList({QStringLiteral("01 One") + ext, QStringLiteral("02 Two") + ext, QLatin1String(c.besides)}));
    for (const QString &name : {QStringLiteral("01 One"), QStringLiteral("02 Two")}) {
        const QJsonArray pictures = picturesOf(QLatin1String(c.kind), mp3Dir() + QLatin1Char('/') + name + ext);
        ASSERT_EQ(pictures.size(), 1) << name.toStdString();
        const QJsonObject picture = pictures[0].toObject();
        EXPECT_EQ(picture.value(QStringLiteral("type")).toInt(), 3) << "front cover";
        EXPECT_EQ(picture.value(QStringLiteral("mime")).toString(), QLatin1String(c.mime));
        EXPECT_TRUE(QByteArray::fromBase64(picture.value(QStringLiteral("data")).toString().toLatin1()) == served)
            << name.toStdString() << ": the embedded picture is not the served one";
    }
    EXPECT_TRUE(readFile(mp3Dir() + QLatin1Char('/') + QLatin1String(c.besides)) == served);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CoverArtRun,
    ::testing::Values(CoverCase{"Mp3", "LAME MP3 (CBR)", "mp3", "mp3", "cover.jpg", "image/jpeg", "cover.jpg"},
                      CoverCase{"Flac", "FLAC (lossless)", "flac", "flac", "cover.png", "image/png", "cover.png"},
                      CoverCase{"OggVorbis", "Ogg Vorbis", "ogg", "ogg", "cover.jpg", "image/jpeg", "cover.jpg"},
                      CoverCase{"Opus", "Opus", "opus", "opus", "cover.jpg", "image/jpeg", "cover.jpg"}),
    [](const auto &row) { return std::string(row.param.name); });

// A cover.jpg the user keeps in the folder stays as it was; no cover, or
// bytes that are no image, embed nothing and write nothing, and are no
// error of the run; WAV-list files get no cover.
TEST_F(RunFixture, CoverArtLeavesAKeptPictureAndTakesNoNonImage)
{
    startProgram();
    const QByteArray served = coverFile("cover.jpg");
    ASSERT_FALSE(served.isEmpty());
    const QString kept = mp3Dir() + QStringLiteral("/cover.jpg");
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own picture");
    }
    settings_.coverArt = served.toStdString();
    addWavFile(QStringLiteral("side.wav"));
    addTrack(1, QStringLiteral("01 One"), true, "One");
    convert();
    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_EQ(readFile(kept), QByteArray("the user's own picture"));

    QFile::remove(kept);
    settings_.coverArt = "<html>not found</html>";
    convert();
    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(mp3Dir() + QStringLiteral("/cover.png")));
}

} // namespace
