#pragma once

// The conversion run as the program drives it, without a window: the tool
// lists read from a tool file, a real launcher whose program ends step the
// run, the settings Convert hands over, and the two lists as plain values.
// A directory of its own holds the tool file, the temporary and MP3
// directories and the WAV inputs; the tool scripts log to a file outside it.

#include "cd/trackRecord.h"
#include "core/report.h"
#include "run/conversionJob.h"
#include "support/wavFiles.h"
#include "tools/launcher.h"
#include "tools/toolLists.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Readable failures for Qt texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace runtest {

inline QString scriptPath(const char *name)
{
    return QStringLiteral(QUENDRIL_SOURCE_DIR "/tests/run/scripts/") + QString::fromLatin1(name);
}

// One line of the tool scripts' log.
struct LogEntry {
    std::string tool;  // "grab" or "encode"
    std::string event; // "start", "end", "fail", "crash"
    double time = 0;
    int nice = 0;     // of a start
    std::string rest; // grab: the track number first; encode: input|output|arguments
};

// A program as the log shows it: from its start to its end (or failure).
struct Span {
    std::string tool;
    std::string subject; // track number of a grab, input path of an encode
    std::string arguments;
    int nice = 0;
    double start = 0;
    double end = -1; // -1: it never logged an end (terminated)
};

inline std::string firstWord(const std::string &text)
{
    return text.substr(0, text.find(' '));
}

// The track list and the WAV list as the run sees them: plain values the
// tests edit while the run goes on, as a user may edit the lists.
class RunLists final : public conversion::RunEnvironment {
public:
    struct Track {
        TrackRecord record;
        std::string fileName;
        bool selected = false;
    };
    std::vector<Track> tracks;         // in list order
    std::vector<std::string> wavFiles; // in list order

    bool findTrack(std::uint32_t trackNumber, TrackRecord &record, std::string &fileName) override
    {
        const Track *track = find(trackNumber);
        if (!track)
            return false;
        record = track->record;
        fileName = track->fileName;
        return true;
    }

    void deselectTrack(std::uint32_t trackNumber) override
    {
        if (Track *track = find(trackNumber))
            track->selected = false;
    }

    void removeWavRecord(const std::string &text) override
    {
        const auto found = std::find(wavFiles.begin(), wavFiles.end(), text);
        if (found != wavFiles.end())
            wavFiles.erase(found);
    }

    // The drives whose tray the run opened, in order.
    std::vector<std::string> ejected;
    void ejectDrive(const std::string &drive) override { ejected.push_back(drive); }

    void removeTrack(std::uint32_t trackNumber)
    {
        std::erase_if(tracks, [trackNumber](const Track &t) { return t.record.trackNumber == trackNumber; });
    }

    std::size_t selectedCount() const
    {
        return std::size_t(std::count_if(tracks.begin(), tracks.end(), [](const Track &t) { return t.selected; }));
    }

    std::vector<std::uint32_t> selectedNumbers() const
    {
        std::vector<std::uint32_t> numbers;
        for (const Track &track : tracks) {
            if (track.selected)
                numbers.push_back(track.record.trackNumber);
        }
        return numbers;
    }

private:
    Track *find(std::uint32_t trackNumber)
    {
        const auto found = std::find_if(tracks.begin(), tracks.end(),
                                        [trackNumber](const Track &t) { return t.record.trackNumber == trackNumber; });
        return found == tracks.end() ? nullptr : &*found;
    }
};

struct ToolSetup {
    QString grabberExe = scriptPath("fakeGrab.sh");
    QString encoderExe = scriptPath("fakeEncode.sh");
    const char *encoderType = "vio";
    bool encoderTakesOutput = true; // false: the encoder names its file itself
    const char *encoderExt = "";    // encoderext, when given
};

// The directories, the tool scripts' log and the tool file of a run test.
class RunFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        ASSERT_TRUE(logDir_.isValid());
        oldDir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(root_.path()));
        QDir root(root_.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("temp")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("mp3")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("in")));
        logPath_ = logDir_.filePath(QStringLiteral("run.log"));
        qputenv("QUENDRIL_RUN_LOG", logPath_.toLocal8Bit());
        for (const char *name : kFakeVariables)
            qunsetenv(name);
    }

    void TearDown() override
    {
        report::detachLines();
        for (const char *name : kFakeVariables)
            qunsetenv(name);
        qunsetenv("QUENDRIL_RUN_LOG");
        QDir::setCurrent(oldDir_);
    }

    // The tool file of the fake tools.
    void writeToolFile(const ToolSetup &tools)
    {
        QFile cfg(root_.filePath(QStringLiteral("quendril.cfg")));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write(QStringLiteral("# tools of the run tests\n"
                                 "grabberid=Fake grabber\n"
                                 "grabberexe=@GRABBER@\n"
                                 "grabberin=\"-t \"\n"
                                 "grabberout=\"-o \"\n"
                                 "grabbermangling=Track%02d.wav\n"
                                 "grabberacceptsoutput=true\n"
                                 "encoderid=Fake encoder\n"
                                 "encoderexe=@ENCODER@\n"
                                 "encodertype=@TYPE@\n"
                                 "encoderout=\"-o \"\n"
                                 "encoderacceptsoutput=@TAKES@\n"
                                 "encoderbitrate=\"-b \"\n"
                                 "encoderbrmath=1\n"
                                 "encoderlq=-lq\n"
                                 "encoderhq=-hq\n"
                                 "@EXT@")
                      .replace(QLatin1String("@TAKES@"),
                               tools.encoderTakesOutput ? QLatin1String("true") : QLatin1String("false"))
                      .replace(QLatin1String("@EXT@"),
                               *tools.encoderExt
                                   ? QStringLiteral("encoderext=%1\n").arg(QLatin1String(tools.encoderExt))
                                   : QString())
                      .replace(QLatin1String("@GRABBER@"), tools.grabberExe)
                      .replace(QLatin1String("@ENCODER@"), tools.encoderExe)
                      .replace(QLatin1String("@TYPE@"), QString::fromLatin1(tools.encoderType))
                      .toUtf8());
        cfg.close();
    }

    QString tempDir() const { return root_.filePath(QStringLiteral("temp")); }
    QString mp3Dir() const { return root_.filePath(QStringLiteral("mp3")); }

    // A run grabs into a private folder of its own ("quendril-" and six
    // characters) inside the temporary directory; the texts the tests compare
    // name the temporary directory itself. The folder's own tests look at
    // the texts as they are (rawErrors_, rawStatuses_).
    static QString withoutPrivateFolder(QString text)
    {
        static const QRegularExpression folder(QStringLiteral("/quendril-[A-Za-z0-9]{6}/"));
        return text.replace(folder, QStringLiteral("/"));
    }
    static std::string withoutPrivateFolder(const std::string &text)
    {
        return withoutPrivateFolder(QString::fromStdString(text)).toStdString();
    }

    // The error line's texts, without their numbers, and the status line's.
    void collectErrors()
    {
        report::attachLines(
            [this](const QString &text) {
                rawStatuses_.push_back(text);
                statuses_.push_back(withoutPrivateFolder(text));
            },
            [this](const QString &text) {
                rawErrors_.push_back(text.section(QStringLiteral(". "), 1));
                errors_.push_back(withoutPrivateFolder(text.section(QStringLiteral(". "), 1)));
            });
    }

    // 16-bit stereo 44.1 kHz of seconds seconds.
    static void writeWav(const QString &path, int seconds)
    {
        ASSERT_TRUE(wavtest::writePcmWav(path, 2, std::uint32_t(seconds) * 44100));
    }

    std::vector<LogEntry> log() const
    {
        std::vector<LogEntry> entries;
        QFile file(logPath_);
        if (!file.open(QIODevice::ReadOnly))
            return entries;
        while (!file.atEnd()) {
            const std::string line = file.readLine().trimmed().toStdString();
            LogEntry entry;
            std::size_t a = line.find(' '), b = line.find(' ', a + 1), c = line.find(' ', b + 1);
            if (a == std::string::npos || b == std::string::npos)
                continue;
            entry.tool = line.substr(0, a);
            entry.event = line.substr(a + 1, b - a - 1);
            entry.time = std::stod(line.substr(b + 1, c - b - 1));
            entry.rest = c == std::string::npos ? std::string() : line.substr(c + 1);
            if (entry.rest.starts_with("nice=")) {
                const std::size_t end = entry.rest.find(' ');
                entry.nice = std::stoi(entry.rest.substr(5, end - 5));
                entry.rest = end == std::string::npos ? std::string() : entry.rest.substr(end + 1);
            }
            if (!rawLog_)
                entry.rest = withoutPrivateFolder(entry.rest);
            entries.push_back(entry);
        }
        return entries;
    }

    // The programs in the order they started, their texts as the tools
    // logged them (the private grab folder named).
    std::vector<Span> rawSpans() const
    {
        rawLog_ = true;
        std::vector<Span> list = spans();
        rawLog_ = false;
        return list;
    }

    // The programs in the order they started.
    std::vector<Span> spans() const
    {
        std::vector<Span> result;
        for (const LogEntry &entry : log()) {
            const std::string subject =
                entry.tool == "grab" ? firstWord(entry.rest) : entry.rest.substr(0, entry.rest.find('|'));
            if (entry.event == "start") {
                Span span{entry.tool, subject, entry.rest, entry.nice, entry.time};
                result.push_back(span);
                continue;
            }
            for (Span &span : result) {
                if (span.tool == entry.tool && span.subject == subject && span.end < 0) {
                    span.end = entry.time;
                    break;
                }
            }
        }
        return result;
    }

    // Path and size of every file under the test directory.
    std::map<QString, qint64> tree() const
    {
        std::map<QString, qint64> files;
        QDirIterator it(root_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            files[QDir(root_.path()).relativeFilePath(it.filePath())] = it.fileInfo().size();
        }
        return files;
    }

    // Every file outside temp/ and mp3/, with its size and time.
    std::map<QString, QString> untouchable() const
    {
        std::map<QString, QString> files;
        QDirIterator it(root_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QString relative = QDir(root_.path()).relativeFilePath(it.filePath());
            if (relative.startsWith(QLatin1String("temp/")) || relative.startsWith(QLatin1String("mp3/")))
                continue;
            files[relative] = QString::number(it.fileInfo().size()) + QLatin1Char(' ') +
                              it.fileInfo().lastModified().toString(Qt::ISODateWithMs);
        }
        return files;
    }

    QStringList dirEntries(const QString &dir) const
    {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static constexpr const char *kFakeVariables[] = {
        "FAKE_GRAB_SLEEP",        "FAKE_GRAB_FAIL_TRACK",  "FAKE_GRAB_FAIL_CODE",     "FAKE_ENCODE_SLEEP",
        "FAKE_ENCODE_FAIL_MATCH", "FAKE_ENCODE_FAIL_CODE", "FAKE_ENCODE_CRASH_MATCH", "FAKE_SOURCE_WAV",
        "FAKE_ENCODE_FAIL_FAST",  "FAKE_ENCODE_PARTIAL",   "FAKE_ENCODE_OWN_NAME",    "FAKE_GRAB_PARTIAL",
        "FAKE_GRAB_MARK",
    };

    // An 8.3 name, so that short names of a vdm encoder stay in it.
    QTemporaryDir root_{QDir::tempPath() + QStringLiteral("/qrXXXXXX")};
    QTemporaryDir logDir_;
    QString logPath_;
    QString oldDir_;
    std::vector<QString> errors_;
    std::vector<QString> statuses_;
    std::vector<QString> rawErrors_, rawStatuses_; // as the run gave them
    mutable bool rawLog_ = false;
};

// The run without a window.
class RunFixture : public RunFiles {
protected:
    void TearDown() override
    {
        // Nothing of this test may still run into the next one.
        closeProgram();
        RunFiles::TearDown();
    }

    // The tool file, then the session as the program sets it up.
    void startProgram(const ToolSetup &tools = {})
    {
        writeToolFile(tools);
        openSession();
    }

    // The tool lists of the tool file in the directory, a launcher and the
    // run, with the settings of a fresh profile but for the directories,
    // the drive and low priority; the run's reports are collected.
    void openSession()
    {
        closeProgram();
        tools_ = readToolLists();
        launcher_ = std::make_unique<Launcher>();
        job_ = std::make_unique<conversion::ConversionJob>(*launcher_);
        QObject::connect(launcher_.get(), &Launcher::finished, job_.get(), [this](AppHandle app, int exitCode) {
            if (holdEnds_)
                heldEnds_.emplace_back(app, exitCode);
            else
                job_->advance(app, exitCode);
        });
        QObject::connect(job_.get(), &conversion::ConversionJob::finished, job_.get(), [this] {
            ++finishedCount_;
            running_ = false;
        });
        collectErrors();
        settings_ = {};
        settings_.toolFile = QFile::encodeName(tools_.file).toStdString();
        // The fake tools where the tool file has them.
        if (const EncoderEntry *encoder = tools_.findEncoder("Fake encoder"))
            settings_.encoder = *encoder;
        if (const GrabberEntry *grabber = tools_.findGrabber("Fake grabber"))
            settings_.grabber = *grabber;
        setTempDirectory(tempDir());
        setMp3Directory(mp3Dir());
        settings_.drive = "/dev/fakecd";
        settings_.bitrate = 128;
        settings_.lowPriority = false;
    }

    // Stops what runs, waits for its end and ends the session.
    void closeProgram()
    {
        if (job_) {
            holdEnds_ = false;
            if (job_->programsRunning()) {
                job_->stop();
                EXPECT_TRUE(QTest::qWaitFor([this] { return !job_->programsRunning(); }, 10000));
            }
            QTest::qWait(20);
        }
        report::detachLines();
        job_.reset();
        launcher_.reset();
        running_ = false;
    }

    void setEncoder(const QString &id)
    {
        const EncoderEntry *entry = tools_.findEncoder(id.toStdString());
        ASSERT_NE(entry, nullptr) << id.toStdString();
        settings_.encoder = *entry;
    }
    void setGrabber(const QString &id)
    {
        const GrabberEntry *entry = tools_.findGrabber(id.toStdString());
        ASSERT_NE(entry, nullptr) << id.toStdString();
        settings_.grabber = *entry;
    }
    // Convert hands the directories over "/"-ended.
    static std::string asDirectory(const QString &path)
    {
        return path.endsWith(QLatin1Char('/')) ? path.toStdString() : path.toStdString() + '/';
    }
    void setTempDirectory(const QString &path) { settings_.tempDirectory = asDirectory(path); }
    void setMp3Directory(const QString &path) { settings_.mp3Directory = asDirectory(path); }
    void setSuperGrab(bool on) { settings_.superGrab = on; }
    void setRemoveAfterEncoding(bool on) { settings_.removeAfterEncoding = on; }

    void addTrack(std::uint32_t number, const QString &fileName, bool selected, const char *title = "")
    {
        RunLists::Track track;
        track.record = makeAudioTrackRecord(number, 0, 2, 352800, 2);
        track.record.tag.title = title;
        track.record.tag.artist = "Test Artist";
        track.record.tag.album = "Test Album";
        track.record.tag.year = "2026";
        track.record.tag.genre = "rock";
        track.record.tag.comment = "made by the run test";
        track.fileName = fileName.toStdString();
        track.selected = selected;
        lists_.tracks.push_back(track);
    }

    // A real WAV file in the input directory, added to the WAV list.
    QString addWavFile(const QString &name, int seconds = 1)
    {
        const QString path = root_.filePath(QStringLiteral("in/") + name);
        writeWav(path, seconds);
        lists_.wavFiles.push_back(path.toStdString());
        return path;
    }

    // Convert and wait until the run has finished and every program it
    // started has ended.
    void convert(int timeoutMs = 30000)
    {
        pressConvert();
        waitForEnd(timeoutMs);
    }

    // Convert: the settings of this moment, the selected tracks and the WAV
    // list as they are now.
    void pressConvert()
    {
        ASSERT_FALSE(running_) << "a run is still going";
        conversion::ConversionSettings settings = settings_;
        settings.trackNumbers = lists_.selectedNumbers();
        settings.wavQueue = lists_.wavFiles;
        running_ = true;
        job_->begin(std::move(settings), lists_);
    }

    void stop() { job_->stop(); }

    // As the window does when the run has finished: Convert can be pressed.
    bool convertEnabled() const { return !running_; }

    void waitForEnd(int timeoutMs = 30000)
    {
        const bool ended = QTest::qWaitFor([this] { return convertEnabled() && !job_->programsRunning(); }, timeoutMs);
        ASSERT_TRUE(ended) << "the run did not finish";
        QTest::qWait(30); // a second finished may still come
    }

    // Program ends the launcher tells are kept from the run until released,
    // as if the run had not had their news yet.
    void holdEnds() { holdEnds_ = true; }
    void releaseEnds()
    {
        holdEnds_ = false;
        for (const auto &[app, exitCode] : std::exchange(heldEnds_, {}))
            job_->advance(app, exitCode);
    }

    ToolLists tools_;
    std::unique_ptr<Launcher> launcher_;
    std::unique_ptr<conversion::ConversionJob> job_;
    conversion::ConversionSettings settings_;
    RunLists lists_;
    bool running_ = false;
    int finishedCount_ = 0;
    bool holdEnds_ = false;
    std::vector<std::pair<AppHandle, int>> heldEnds_;
};

} // namespace runtest
