#pragma once

// A whole program for the conversion run tests: the real main window with
// its five pages and their behaviour, a directory of
// its own holding the tool file, the temporary and MP3 directories and the
// WAV inputs, and tool scripts that log to a file outside that directory.

#include "app/clientWindow.h"
#include "app/run/conversion.h"
#include "cd/trackRecord.h"
#include "core/messages.h"
#include "core/report.h"
#include "core/shared.h"
#include "resources/controls.h"
#include "ui/lists/listWidget.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"
#include "wav/wavInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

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
    return QStringLiteral(QUENDRIL_TEST_DIR "/scripts/") + QString::fromLatin1(name);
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

// Counts the run-finished commands reaching the client window.
class FinishCounter final : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        const ProgramEvent *message = ProgramEvent::from(event);
        if (message && message->message() == msg::WM_COMMAND && message->mp1() == msg::runFinishedCommand)
            ++count;
        return false;
    }
};

struct ToolSetup {
    QString grabberExe = scriptPath("fakeGrab.sh");
    QString encoderExe = scriptPath("fakeEncode.sh");
    const char *encoderType = "vio";
};

class RunFixture : public ::testing::Test {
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
        // Nothing of this test may still run into the next one.
        if (client_) {
            if (conversion::programsRunning()) {
                conversion::stopConversion();
                EXPECT_TRUE(QTest::qWaitFor([] { return !conversion::programsRunning(); }, 10000));
            }
            QTest::qWait(20);
        }
        report::detachLines();
        client_.reset();
        for (const char *name : kFakeVariables)
            qunsetenv(name);
        qunsetenv("QUENDRIL_RUN_LOG");
        QDir::setCurrent(oldDir_);
    }

    // The tool file, then the main window; the run's reports are collected.
    void startProgram(const ToolSetup &tools = {})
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
                                 "encoderacceptsoutput=true\n"
                                 "encoderbitrate=\"-b \"\n"
                                 "encoderbrmath=1\n"
                                 "encoderlq=-lq\n"
                                 "encoderhq=-hq\n")
                      .replace(QLatin1String("@GRABBER@"), tools.grabberExe)
                      .replace(QLatin1String("@ENCODER@"), tools.encoderExe)
                      .replace(QLatin1String("@TYPE@"), QString::fromLatin1(tools.encoderType))
                      .toUtf8());
        cfg.close();
        openWindow();
    }

    void openWindow()
    {
        client_ = std::make_unique<ClientWindow>();
        ASSERT_TRUE(client_->create(dialogFactory_)); // the pages with their own behaviour
        client_->installEventFilter(&finished_);
        report::attachLines([](const QString &) {},
                            [this](const QString &text) { errors_.push_back(text.section(QStringLiteral(". "), 1)); });
        setEncoder(QStringLiteral("Fake encoder"));
        setGrabber(QStringLiteral("Fake grabber"));
        setText(CdPage, 120, tempDir());
        setText(Mp3Page, 208, mp3Dir());
        combo(CdPage, 115)->setEditText(QStringLiteral("  /dev/fakecd  "));
        check(Mp3Page, 205, false);
    }

    QString tempDir() const { return root_.filePath(QStringLiteral("temp")); }
    QString mp3Dir() const { return root_.filePath(QStringLiteral("mp3")); }

    static QWidget *page(PageRow row) { return pageTable[row].window; }
    static QComboBox *combo(PageRow row, int id) { return findControl<QComboBox>(page(row), id); }
    static void setText(PageRow row, int id, const QString &text)
    {
        findControl<QLineEdit>(page(row), id)->setText(text);
    }
    static void check(PageRow row, int id, bool on) { findControl<QCheckBox>(page(row), id)->setChecked(on); }
    static void setEncoder(const QString &id) { findControl<DropDownList>(page(Mp3Page), 202)->setEntryText(id); }
    static void setGrabber(const QString &id) { findControl<DropDownList>(page(CdPage), 117)->setEntryText(id); }
    static void setSuperGrab(bool on) { check(CdPage, 118, on); }
    static void setRemoveAfterEncoding(bool on) { check(Mp3Page, 211, on); }
    static ListWidget *trackList() { return findControl<ListWidget>(page(CdPage), 101); }
    static ListWidget *wavList() { return findControl<ListWidget>(page(WavPage), 32776); }

    ListRecord *addTrack(std::uint32_t number, const QString &fileName, bool selected, const char *title = "")
    {
        auto records = ListWidget::allocateRecords<TrackRecord>(1);
        TrackRecord *fields = records.front()->fields<TrackRecord>();
        *fields = makeAudioTrackRecord(number, 0, 2, 352800, 2);
        fields->tag.title = title;
        fields->tag.artist = "Test Artist";
        fields->tag.album = "Test Album";
        fields->tag.year = "2026";
        fields->tag.genre = "rock";
        fields->tag.comment = "made by the run test";
        records.front()->text = fileName;
        ListRecord *record = trackList()->insertRecords(std::move(records));
        if (selected)
            trackList()->setEmphasis(record, CRA_SELECTED, true);
        return record;
    }

    // A real WAV file in the input directory, added to the WAV list.
    QString addWavFile(const QString &name, int seconds = 1)
    {
        const QString path = root_.filePath(QStringLiteral("in/") + name);
        writeWav(path, seconds);
        auto records = ListWidget::allocateRecords<WavInfo>(1);
        records.front()->text = path;
        wavList()->insertRecords(std::move(records));
        return path;
    }

    // 16-bit stereo 44.1 kHz: a quiet tone.
    static void writeWav(const QString &path, int seconds)
    {
        const quint32 dataSize = quint32(seconds) * 176400;
        QByteArray bytes;
        auto le32 = [&bytes](quint32 v) {
            for (int i = 0; i < 4; ++i)
                bytes.append(char((v >> (8 * i)) & 0xFF));
        };
        auto le16 = [&bytes](quint16 v) {
            bytes.append(char(v & 0xFF));
            bytes.append(char(v >> 8));
        };
        bytes.append("RIFF");
        le32(36 + dataSize);
        bytes.append("WAVEfmt ");
        le32(16);
        le16(1);
        le16(2);
        le32(44100);
        le32(176400);
        le16(4);
        le16(16);
        bytes.append("data");
        le32(dataSize);
        for (quint32 i = 0; i < dataSize / 4; ++i) {
            const quint16 sample = quint16((i % 100) * 40);
            le16(sample);
            le16(sample);
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QToolButton *button(int id) const { return findControl<QToolButton>(client_.get(), id); }

    // Presses Convert and waits until the run has finished and every
    // program it started has ended.
    void convert(int timeoutMs = 30000)
    {
        pressConvert();
        waitForEnd(timeoutMs);
    }

    void pressConvert()
    {
        ASSERT_TRUE(button(client::kConvert)->isEnabled());
        QTest::mouseClick(button(client::kConvert), Qt::LeftButton);
        EXPECT_FALSE(button(client::kConvert)->isEnabled());
        EXPECT_TRUE(button(client::kStop)->isEnabled());
    }

    void waitForEnd(int timeoutMs = 30000)
    {
        const bool ended = QTest::qWaitFor(
            [this] { return button(client::kConvert)->isEnabled() && !conversion::programsRunning(); }, timeoutMs);
        ASSERT_TRUE(ended) << "the run did not finish";
        QTest::qWait(30); // a second run-finished command may still be queued
        EXPECT_FALSE(button(client::kStop)->isEnabled());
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
            entries.push_back(entry);
        }
        return entries;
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
    };

    // An 8.3 name, so that short names of a vdm encoder stay in it.
    QTemporaryDir root_{QDir::tempPath() + QStringLiteral("/qrXXXXXX")};
    QTemporaryDir logDir_;
    QString logPath_;
    QString oldDir_;
    std::unique_ptr<ClientWindow> client_;
    ClientWindow::DialogFactory dialogFactory_; // the program's own unless a test sets one
    FinishCounter finished_;
    std::vector<QString> errors_;
};

} // namespace runtest
