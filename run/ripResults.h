#pragma once

#include "cd/trackRecord.h"
#include "run/wavAnalysis.h"

#include <QObject>
#include <QThreadPool>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct GrabberRequest;
struct EncoderRequest;

namespace conversion {

struct ConversionSettings;
struct RunFile;

// What a run gathers beside its files, on the main thread: each file's
// reading (WavAnalysis), the AccurateRip verdicts in the Progress column,
// ReplayGain values written into the made files (the track's once it is
// made and read, the album's once the run's last file is in), and as the run
// ends the rip log, the cue sheet and the playlist beside the files.
class RipResults final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RipResults)

public:
    explicit RipResults(QObject *parent = nullptr);
    ~RipResults() override;

    // A run begins with these files: what the last run had still running
    // is ended, and the disc is checked when the run grabs tracks.
    void begin(const ConversionSettings &settings, const std::vector<RunFile> &files);
    // A grab or an encode has started (the log's command lines; the
    // encode's WAV is read beside it).
    void grabStarted(const GrabberRequest &request);
    void encodeStarted(const EncoderRequest &request, std::size_t file, std::uint32_t track);
    // The grabber of a file failed with these words.
    void grabFailed(std::size_t file, const QString &reason);
    // A file was made and tagged under its final name; record: the track's,
    // nullptr for a WAV-list file.
    void fileMade(std::size_t file, const std::string &path, const TrackRecord *record);
    // The run has ended (stopped: by Stop or a failure). done follows once
    // every read and the disc's answer are in and the files beside the
    // rip are written: at once when nothing is left.
    void end(bool stopped);
    // Stop: the reads and the request end at once; what they had not
    // found is left out.
    void stop();
    // True between begin and done.
    bool busy() const { return begun_ && !finished_; }

signals:
    // What a file's Progress column says now that it is checked: its
    // AccurateRip verdict.
    void fileNote(const conversion::RunFile &file, const QString &text);
    void done();
    // A track's values were written (error: why not, empty when they were)
    // by the writer thread, for the run that was then.
    void trackGainWritten(int run, const QString &error);

private:
    struct Entry {
        std::size_t index = 0;
        std::uint32_t track = 0;
        std::string wavFile;
        bool analysing = false;
        bool made = false;
        bool finished = false; // its own tags and note are done
        std::string path;
        std::optional<TrackRecord> record;
        std::shared_ptr<const WavAnalysisResult> analysis;
        QString grabberError;
    };

    void analysed(const std::shared_ptr<const WavAnalysisResult> &result);
    void discChecked();
    void finishFile(Entry &entry);
    // The track's and the album's values, on this thread.
    void writeAlbumGain(const Entry &entry, const loudness::Loudness &track, const loudness::Loudness &album) const;
    void writeTrackGainLater(const Entry &entry, const loudness::Loudness &track);
    void writeAlbumGains(const std::vector<Entry *> &files);
    void tryFinish();
    void writeFilesBeside();
    QString verdictSummary(int &accurate, int &tracks) const;

    WavAnalysis analysis_;
    // Writes each file's track values off the main thread (a tag written
    // is a file opened and saved), one at a time per file.
    QThreadPool writers_;
    int pendingWrites_ = 0;
    int run_ = 0; // counts the runs, for the writes of one before
    std::unique_ptr<ConversionSettings> settings_;
    std::map<std::size_t, Entry> entries_;
    QString grabberCommand_;
    QStringList encoderCommands_;
    bool begun_ = false;
    bool ended_ = false;
    bool stopped_ = false;
    bool finished_ = false;
    bool checksDisc_ = false;
};

} // namespace conversion
