// A real rip checked as it goes: cd-paranoia reads a disc image the test
// makes, flac or lame encodes, and beside the encodes the run checks each
// track against a loopback AccurateRip server serving whipper's checksums,
// writes ReplayGain values that loudgain confirms, and leaves the log, the
// cue sheet and the playlist beside the files.

#include "run/runFixture.h"
#include "support/accurateRipServer.h"
#include "support/discImage.h"
#include "support/wavFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>
#include <cctype>
#include <map>
#include <optional>
#include <string_view>

using namespace runtest;

namespace {

// A tool of the system the test needs.
bool installed(const char *tool)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

// The output of a program, or a failure.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// whipper (the system's Python) as the reference for ids and checksums.
QString whipper(const char *script, const QStringList &arguments)
{
    return runTool(QStringLiteral("/usr/bin/python3"),
                   QStringList{QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/accuraterip/scripts/") +
                               QLatin1String(script)} +
                       arguments);
}

bool writePcm(const QString &path, const QByteArray &pcm)
{
    QFile file(path);
    const QByteArray header = wavtest::wavHeaderBytes(1, 2, 44100, 16, std::uint32_t(pcm.size()));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(header) == header.size() &&
           file.write(pcm) == pcm.size();
}

struct Entry {
    int confidence;
    std::uint32_t checksum;
};

// One pressing of a dBAR answer, as the database writes it.
QByteArray pressing(std::uint32_t id1, std::uint32_t id2, std::uint32_t cddb, const std::vector<Entry> &tracks)
{
    QByteArray bytes(13 + 9 * qsizetype(tracks.size()), '\0');
    auto *p = reinterpret_cast<uchar *>(bytes.data());
    p[0] = uchar(tracks.size());
    qToLittleEndian(id1, p + 1);
    qToLittleEndian(id2, p + 5);
    qToLittleEndian(cddb, p + 9);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        p[13 + 9 * t] = uchar(tracks[t].confidence);
        qToLittleEndian(tracks[t].checksum, p + 13 + 9 * t + 1);
    }
    return bytes;
}

// The tags mutagen reads from a file: key to first value.
std::map<QString, QString> readTags(const QString &path)
{
    const QString json =
        runTool(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/support/scripts/readTags.py"),
                 path.endsWith(QLatin1String(".mp3")) ? QStringLiteral("mp3") : QStringLiteral("vorbis"), path});
    std::map<QString, QString> tags;
    const QJsonObject fields = QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("fields")).toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        tags[it.key()] = it.value().toArray().first().toString();
    return tags;
}

// loudgain's integrated loudness (LUFS) of each file, and of the album
// ("Album") with album on.
std::map<QString, double> loudgain(const QStringList &files, bool album)
{
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-O")};
    if (album)
        arguments << QStringLiteral("-a");
    std::map<QString, double> result;
    for (const QString &line : runTool(QStringLiteral("loudgain"), arguments + files).split(QLatin1Char('\n'))) {
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() < 2 || columns[0] == QLatin1String("File"))
            continue;
        result[columns[0]] = columns[1].section(QLatin1Char(' '), 0, 0).toDouble();
    }
    return result;
}

// "-6.52 dB" as a number.
double gainOf(const QString &text)
{
    return text.section(QLatin1Char(' '), 0, 0).toDouble();
}

// A file's ReplayGain value of which ("TRACK", "ALBUM") in dB against
// -18 LUFS as its format keeps it: TXXX frames in MP3 files, Vorbis
// comments in FLAC and Ogg files, and in Opus files the R128 gain (Q7.8 dB
// against -23 LUFS, opusenc's output gain being 0). Nothing when absent.
std::optional<double> gainIn(const std::map<QString, QString> &tags, const QString &ext, const QString &which)
{
    if (ext == QLatin1String("opus")) {
        const auto found = tags.find(QStringLiteral("R128_%1_GAIN").arg(which));
        return found == tags.end() ? std::nullopt : std::optional(found->second.toInt() / 256.0 + 5.0);
    }
    const QString key = (ext == QLatin1String("mp3") ? QStringLiteral("TXXX:") : QString()) +
                        QStringLiteral("REPLAYGAIN_%1_GAIN").arg(which);
    const auto found = tags.find(key);
    return found == tags.end() ? std::nullopt : std::optional(gainOf(found->second));
}

// The peak beside a gain (Opus files keep none).
bool hasPeak(const std::map<QString, QString> &tags, const QString &ext, const QString &which)
{
    return ext == QLatin1String("opus") ||
           tags.count((ext == QLatin1String("mp3") ? QStringLiteral("TXXX:") : QString()) +
                      QStringLiteral("REPLAYGAIN_%1_PEAK").arg(which));
}

// The three tracks of the disc, noise of each track's own.
const std::vector<testimage::Track> kDisc = {
    {300, false, false, true}, {450, false, false, true}, {400, false, false, true}};

// The last track as a drive would read it 48 samples later: what a
// pressing made on such a drive holds.
constexpr int kShift = 48;

} // namespace

class RipChecks : public RunFixture, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        for (const char *tool : {"cd-paranoia", "flac", "lame", "loudgain"})
            ASSERT_TRUE(installed(tool)) << tool << " is not installed (scripts/setup installs it)";
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUENDRIL_SOURCE_DIR "/quendril.cfg"),
                                root_.filePath(QStringLiteral("quendril.cfg"))));
        const QString images = root_.filePath(QStringLiteral("disc image"));
        ASSERT_TRUE(QDir().mkpath(images));
        cue_ = testimage::writeCueImage(QDir(images), QStringLiteral("disc"), kDisc);
        ASSERT_FALSE(cue_.isEmpty());
        // The exact tracks, for the references.
        for (std::size_t t = 0; t < kDisc.size(); ++t) {
            exact_.push_back(reference_.filePath(QStringLiteral("track%1.wav").arg(t + 1)));
            ASSERT_TRUE(writePcm(exact_.back(), testimage::trackBytes(kDisc, t)));
        }
        // whipper's ids of the table: tracks at 0, 300, 750, lead-out 1150.
        const QStringList ids = whipper("whipperIds.py", {QStringLiteral("1150"), QStringLiteral("a:0"),
                                                          QStringLiteral("a:300"), QStringLiteral("a:750")})
                                    .split(QLatin1Char(' '));
        ASSERT_EQ(ids.size(), 4);
        id1_ = ids[0].toUInt(nullptr, 16);
        id2_ = ids[1].toUInt(nullptr, 16);
        cddb_ = ids[2].toUInt(nullptr, 16);
        path_ = QStringLiteral("/accuraterip/") + ids[3];
        ASSERT_TRUE(server_.start());
    }

    // whipper's v1, v2 of a WAV as track of three.
    std::pair<std::uint32_t, std::uint32_t> checksums(const QString &wav, int track)
    {
        const QStringList sums =
            whipper("whipperChecksums.py", {wav, QString::number(track), QStringLiteral("3")}).split(QLatin1Char(' '));
        EXPECT_EQ(sums.size(), 3);
        return sums.size() == 3 ? std::pair{sums[0].toUInt(nullptr, 16), sums[1].toUInt(nullptr, 16)}
                                : std::pair<std::uint32_t, std::uint32_t>{};
    }

    void ripAll()
    {
        openSession();
        setGrabber(QStringLiteral("cd-paranoia"));
        setEncoder(QString::fromLatin1(GetParam()));
        settings_.drive = cue_.toStdString();
        settings_.replayGain = true;
        settings_.writeLogAndCue = true;
        settings_.writePlaylist = true;
        settings_.accurateRipServer = server_.url().toStdString();
        lists_.tracks.clear();
        lists_.wavFiles.clear();
        errors_.clear();
        statuses_.clear();
        addTrack(1, QStringLiteral("01 Noise A"), true, "Noise A");
        addTrack(2, QStringLiteral("02 Noise B"), true, "Noise B");
        addTrack(3, QStringLiteral("03 Noise C"), true, "Noise C");
        // The Progress column's last word on each track.
        QObject::connect(job_.get(), &conversion::ConversionJob::fileNote, job_.get(),
                         [this](const conversion::RunFile &file, const QString &text) { notes_[file.track] = text; });
        QObject::connect(job_.get(), &conversion::ConversionJob::fileChanged, job_.get(),
                         [this](const conversion::RunFile &file, conversion::FileStep, int) {
                             notes_[file.track] = QStringLiteral("(a step)");
                         });
        convert(180000);
    }

    QString extension() const
    {
        const QString encoder = QString::fromLatin1(GetParam());
        return encoder.startsWith(QLatin1String("LAME"))  ? QStringLiteral("mp3")
               : encoder.startsWith(QLatin1String("Ogg")) ? QStringLiteral("ogg")
               : encoder.startsWith(QLatin1String("Opus")) ? QStringLiteral("opus")
                                                           : QStringLiteral("flac");
    }

    QTemporaryDir reference_;
    QString cue_;
    QStringList exact_;
    std::uint32_t id1_ = 0, id2_ = 0, cddb_ = 0;
    QString path_;
    AccurateRipServer server_;
    std::map<std::uint32_t, QString> notes_;
};

// Track 1 matches the v2 checksum of one pressing, track 2 only the v1 of
// another, track 3 none but at a read offset 48 samples on: the Progress
// column and the log say so, the status line sums the disc up, and the run
// has no error.
TEST_P(RipChecks, VerdictsReplayGainAndTheFilesBesideTheRip)
{
    const auto [v1a, v2a] = checksums(exact_[0], 1);
    const std::uint32_t v1b = checksums(exact_[1], 2).first;
    // Track 3 read 48 samples later: sample k is the disc's sample k + 48,
    // silence after the end.
    QByteArray later = testimage::trackBytes(kDisc, 2).mid(4 * kShift);
    later.append(QByteArray(4 * kShift, '\0'));
    const QString laterWav = reference_.filePath(QStringLiteral("later.wav"));
    ASSERT_TRUE(writePcm(laterWav, later));
    const std::uint32_t v1later = checksums(laterWav, 3).first;
    ASSERT_TRUE(server_.serve(path_, pressing(id1_, id2_, cddb_, {{12, v2a}, {5, 0x1234}, {4, v1later}}) +
                                         pressing(id1_, id2_, cddb_, {{2, 0x42}, {3, v1b}, {6, 0x4321}})));

    ripAll();

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_EQ(notes_[1], QStringLiteral("Accurate (confidence 12)"));
    EXPECT_EQ(notes_[2], QStringLiteral("Accurate (confidence 3, v1)"));
    EXPECT_EQ(notes_[3], QStringLiteral("Not accurate: database has 2 pressings, none match"));
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), QStringLiteral("2 of 3 tracks accurately ripped."));
    // One request for the disc, with the program's User-Agent.
    const QStringList requests = server_.requests();
    ASSERT_EQ(requests.size(), 1) << requests.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(requests[0].contains(path_)) << requests[0].toStdString();
    EXPECT_TRUE(requests[0].contains(QLatin1String("\tQUENDRIL/"))) << requests[0].toStdString();

    const QString ext = extension();
    const QStringList files = {QStringLiteral("01 Noise A.") + ext, QStringLiteral("02 Noise B.") + ext,
                               QStringLiteral("03 Noise C.") + ext};
    EXPECT_EQ(dirEntries(mp3Dir()), files + QStringList({QStringLiteral("Test Album.cue"),
                                                         QStringLiteral("Test Album.log"),
                                                         QStringLiteral("Test Album.m3u8")}));

    // The log: ids, whipper's checksums, the verdicts, the offset that
    // would match.
    const QString log = QString::fromUtf8(readFile(mp3Dir() + QStringLiteral("/Test Album.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("dBAR-003-%1-%2-%3")
                                 .arg(id1_, 8, 16, QLatin1Char('0'))
                                 .arg(id2_, 8, 16, QLatin1Char('0'))
                                 .arg(cddb_, 8, 16, QLatin1Char('0'))))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QString::asprintf("%08X", v1a))) << log.toStdString();
    EXPECT_TRUE(log.contains(QString::asprintf("%08X", v2a))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Accurate (confidence 12)")));
    EXPECT_TRUE(log.contains(QStringLiteral("Accurate (confidence 3, v1)")));
    EXPECT_TRUE(log.contains(QStringLiteral("cd-paranoia")));
    const qsizetype offsetLine = log.indexOf(QStringLiteral("Would match at offset:"));
    ASSERT_GE(offsetLine, 0) << log.toStdString();
    EXPECT_EQ(log.mid(offsetLine).section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(':'), 1).trimmed(),
              QString::number(kShift));
    EXPECT_GT(offsetLine, log.indexOf(QStringLiteral("Track 3"))) << "the offset is track 3's";
    EXPECT_TRUE(log.contains(QStringLiteral("2 of 3 tracks accurately ripped.")));

    // The cue sheet: one FILE per track file; the playlist: the files in
    // order, relative to it.
    const QString cue = QString::fromUtf8(readFile(mp3Dir() + QStringLiteral("/Test Album.cue")));
    for (const QString &file : files)
        EXPECT_TRUE(cue.contains(QStringLiteral("FILE \"%1\"").arg(file))) << cue.toStdString();
    EXPECT_TRUE(cue.contains(QStringLiteral("TITLE \"Noise B\""))) << cue.toStdString();
    const QStringList playlist = QString::fromUtf8(readFile(mp3Dir() + QStringLiteral("/Test Album.m3u8")))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(playlist.filter(QRegularExpression(QStringLiteral("^[^#]"))), files);
    EXPECT_EQ(playlist.value(0), QStringLiteral("#EXTM3U"));

    // ReplayGain: each track's and the album's, against loudgain on the
    // same audio (the exact WAVs), reference -18 LUFS.
    const std::map<QString, double> scanned = loudgain(exact_, true);
    ASSERT_EQ(scanned.size(), 4u);
    const bool mp3 = ext == QLatin1String("mp3");
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t + 1);
        std::map<QString, QString> tags = readTags(mp3Dir() + QLatin1Char('/') + files[t]);
        const std::optional<double> track = gainIn(tags, ext, QStringLiteral("TRACK"));
        const std::optional<double> album = gainIn(tags, ext, QStringLiteral("ALBUM"));
        ASSERT_TRUE(track && album) << files[t].toStdString();
        EXPECT_NEAR(*track, -18.0 - scanned.at(exact_[t]), 0.1);
        EXPECT_NEAR(*album, -18.0 - scanned.at(QStringLiteral("Album")), 0.1);
        EXPECT_TRUE(hasPeak(tags, ext, QStringLiteral("TRACK")));
        EXPECT_TRUE(hasPeak(tags, ext, QStringLiteral("ALBUM")));
        // The names the run tagged stay.
        EXPECT_EQ(tags[mp3 ? QStringLiteral("TALB") : QStringLiteral("ALBUM")], QStringLiteral("Test Album"));
    }
}

// A disc the database does not know (404): each track says so, and the
// run has no error; the WAV list's files get track values, and no playlist
// of their own unless the list is one album.
TEST_P(RipChecks, ADiscNotInTheDatabaseAndAWavList)
{
    const QString wav = root_.filePath(QStringLiteral("loose.wav"));
    ASSERT_TRUE(writePcm(wav, testimage::trackBytes(kDisc, 0)));
    openSession();
    setEncoder(QString::fromLatin1(GetParam()));
    settings_.replayGain = true;
    settings_.writeLogAndCue = true;
    settings_.writePlaylist = true;
    settings_.accurateRipServer = server_.url().toStdString();
    lists_.wavFiles = {wav.toStdString()};
    convert(60000);
    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    const QString ext = extension();
    // No disc: no log and no cue sheet, and the database is not asked.
    EXPECT_EQ(dirEntries(mp3Dir()), QStringList{QStringLiteral("loose.") + ext});
    EXPECT_TRUE(server_.requests().isEmpty());
    const std::map<QString, QString> tags = readTags(mp3Dir() + QStringLiteral("/loose.") + ext);
    const std::map<QString, double> scanned = loudgain({wav}, false);
    const std::optional<double> looseGain = gainIn(tags, ext, QStringLiteral("TRACK"));
    ASSERT_TRUE(looseGain.has_value());
    EXPECT_NEAR(*looseGain, -18.0 - scanned.at(wav), 0.1);
    EXPECT_FALSE(gainIn(tags, ext, QStringLiteral("ALBUM")).has_value());

    // "WAV list as one album": the list's files get the album's values too.
    const QString second = root_.filePath(QStringLiteral("second.wav"));
    ASSERT_TRUE(writePcm(second, testimage::trackBytes(kDisc, 1)));
    openSession();
    setEncoder(QString::fromLatin1(GetParam()));
    settings_.replayGain = true;
    settings_.wavListAsAlbum = true;
    settings_.writePlaylist = true;
    lists_.wavFiles = {wav.toStdString(), second.toStdString()};
    convert(60000);
    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    // One album, so one playlist of it, in list order.
    const QString listed = QString::fromUtf8(readFile(mp3Dir() + QStringLiteral("/playlist.m3u8")));
    EXPECT_LT(listed.indexOf(QStringLiteral("loose.") + ext), listed.indexOf(QStringLiteral("second.") + ext));
    EXPECT_GE(listed.indexOf(QStringLiteral("loose.") + ext), 0) << listed.toStdString();
    QFile::remove(mp3Dir() + QStringLiteral("/playlist.m3u8"));
    const std::map<QString, double> albumScan = loudgain({wav, second}, true);
    for (const QString &name : {QStringLiteral("loose."), QStringLiteral("second.")}) {
        const std::optional<double> album = gainIn(readTags(mp3Dir() + QLatin1Char('/') + name + ext), ext,
                                                   QStringLiteral("ALBUM"));
        ASSERT_TRUE(album.has_value()) << name.toStdString();
        EXPECT_NEAR(*album, -18.0 - albumScan.at(QStringLiteral("Album")), 0.1);
    }
    QFile::remove(mp3Dir() + QStringLiteral("/second.") + ext);

    // The disc, unknown to the database.
    ripAll();
    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    for (std::uint32_t track = 1; track <= 3; ++track)
        EXPECT_EQ(notes_[track], QStringLiteral("Not in the database")) << track;
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), QStringLiteral("0 of 3 tracks accurately ripped."));

    // A malformed answer: the rip goes on without verdicts, and the status
    // line and the log name the server.
    ASSERT_TRUE(server_.serve(path_, QByteArray("not a dBAR answer")));
    notes_.clear();
    ripAll();
    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    for (std::uint32_t track = 1; track <= 3; ++track)
        EXPECT_EQ(notes_[track], QStringLiteral("(a step)")) << "no verdict";
    EXPECT_EQ(dirEntries(mp3Dir()).filter(QStringLiteral(".") + ext).size(), 4); // and loose.*
    ASSERT_FALSE(statuses_.empty());
    EXPECT_TRUE(statuses_.back().contains(server_.url())) << statuses_.back().toStdString();
    const QString log = QString::fromUtf8(readFile(mp3Dir() + QStringLiteral("/Test Album.log")));
    EXPECT_TRUE(log.contains(statuses_.back())) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Encoders, RipChecks,
                         ::testing::Values("FLAC (lossless)", "LAME MP3 (CBR)", "Ogg Vorbis", "Opus"),
                         [](const ::testing::TestParamInfo<const char *> &mode) {
                             std::string name;
                             for (const char c : std::string_view(mode.param))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

// Stop after the first track: the log is written all the same, saying
// which tracks were not made, and the playlist holds the one made.
TEST_F(RunFixture, AfterStopTheLogSaysWhichTracksWereNotMade)
{
    startProgram();
    qputenv("FAKE_GRAB_SLEEP", "0.5");
    settings_.writeLogAndCue = true;
    settings_.writePlaylist = true;
    settings_.replayGain = true;
    addTrack(1, QStringLiteral("01 One"), true, "One");
    addTrack(2, QStringLiteral("02 Two"), true, "Two");
    addTrack(3, QStringLiteral("03 Three"), true, "Three");
    bool firstDone = false;
    QObject::connect(job_.get(), &conversion::ConversionJob::fileChanged, job_.get(),
                     [&](const conversion::RunFile &file, conversion::FileStep step, int) {
                         firstDone = firstDone || (file.track == 1 && step == conversion::FileStep::Done);
                     });

    pressConvert();
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstDone; }, 20000));
    stop();
    waitForEnd(20000);

    EXPECT_EQ(dirEntries(mp3Dir()), QStringList({QStringLiteral("01 One.mp3"), QStringLiteral("Test Album.cue"),
                                                 QStringLiteral("Test Album.log"), QStringLiteral("Test Album.m3u8")}));
    const QString log = QString::fromUtf8(readFile(mp3Dir() + QStringLiteral("/Test Album.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("01 One.mp3"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Track 2: not made, the run was stopped"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Track 3: not made, the run was stopped"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("The run was stopped."))) << log.toStdString();
    const QString playlist = QString::fromUtf8(readFile(mp3Dir() + QStringLiteral("/Test Album.m3u8")));
    EXPECT_TRUE(playlist.contains(QStringLiteral("\n01 One.mp3"))) << playlist.toStdString();
    EXPECT_FALSE(playlist.contains(QStringLiteral("02 Two"))) << playlist.toStdString();
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), QStringLiteral("Conversion stopped."));
}
