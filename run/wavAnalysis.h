#pragma once

#include "accuraterip/checksums.h"
#include "accuraterip/dbarAnswer.h"
#include "accuraterip/discIds.h"
#include "accuraterip/verdict.h"
#include "loudness/loudnessMeter.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QThread;

// What a run learns from the audio it encodes, beside the encoders: each WAV
// the encoder gets is read once more by a thread of its own (the checksums
// of a track, the loudness for ReplayGain), and the disc's table of contents
// and its AccurateRip answer are fetched once per disc by another thread.
namespace conversion {

// Where the AccurateRip answer for the run's disc comes from.
struct DiscCheckRequest {
    std::string drive;  // the drive or disc image the CD page read
    QString server;     // "http://www.accuraterip.com"; empty: the database is not asked
    QString proxyUrl;   // empty: none
    QString email;      // for the User-Agent
    std::chrono::milliseconds timeout{30000};
};

// One row of the disc's table of contents, in frames after the lead-in.
struct DiscTrack {
    int number = 0;
    int start = 0;
    int frames = 0;
    bool data = false;
};

// What the disc thread found: shared with the analysis threads, which wait
// for the parts they need.
struct DiscCheck {
    std::mutex mutex;
    std::condition_variable changed;
    bool tocDone = false;    // the table was read, or could not be
    bool answerDone = false; // the answer is in (or none is coming)
    bool cancelled = false;
    std::atomic<bool> stopReads{false}; // cancelled, as the reads poll it

    // Set before tocDone.
    bool tocRead = false;
    std::vector<DiscTrack> tracks;
    int leadOut = 0;
    std::optional<accuraterip::DiscIds> ids;
    std::map<int, accuraterip::AudioTrackPosition> positions; // of the audio tracks, by number
    // Set before answerDone.
    bool asked = false; // the database was asked and answered (found or 404)
    std::optional<accuraterip::DbarAnswer> answer; // the disc's entries; none: not in the database
    QString error;                                 // why there is no answer; names the server

    // Waits until done() holds or the check is cancelled; false when cancelled.
    template <typename Done> bool waitFor(std::unique_lock<std::mutex> &lock, Done done)
    {
        changed.wait(lock, [&] { return cancelled || done(); });
        return !cancelled;
    }
};

// What the reading of one WAV gave.
struct WavAnalysisResult {
    std::size_t file = 0;    // the run's index of the file
    std::uint32_t track = 0; // 0 for a WAV-list file
    bool complete = false;   // the whole file was read (not cancelled, no read error)
    std::optional<accuraterip::TrackChecksums> checksums;
    std::optional<accuraterip::TrackVerdict> verdict; // when the database was asked
    std::vector<int> matchingOffsets;                 // read offsets at which the database would match instead
    std::shared_ptr<loudness::LoudnessMeter> meter;   // when the loudness was measured
};

// The run's reading threads. Lives on the main thread; analysed comes there
// queued, once per analyse, in any order.
class WavAnalysis final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WavAnalysis)

public:
    explicit WavAnalysis(QObject *parent = nullptr);
    ~WavAnalysis() override;

    // A new run: the threads of the last one are ended and waited for, and
    // what they had still to tell is dropped.
    void reset();
    // Starts the disc thread of a run that grabs tracks: the table of
    // contents of request.drive, then, with a server, the AccurateRip answer.
    // discChecked follows.
    void checkDisc(const DiscCheckRequest &request);
    // The disc thread's findings. Read them under
    // its mutex, or after discChecked.
    std::shared_ptr<DiscCheck> disc() const { return disc_; }

    // Reads path once beside its encode: opened here, so that the file may
    // go while it is read. checksums: a track's (waits for the table of
    // contents); loudness: a meter. False when the file cannot be opened as
    // a WAV (nothing follows).
    bool analyse(std::size_t file, std::uint32_t track, const std::string &path, bool checksums, bool loudness);

    // Analyses started and not yet told.
    int pending() const { return pending_; }
    bool discPending() const { return discThread_ != nullptr; }

    // Ends the reads and the request at once (Stop): what follows is told
    // as incomplete.
    void cancel();

signals:
    void analysed(std::shared_ptr<const conversion::WavAnalysisResult> result);
    void discChecked();

    // Internal: from the threads to the main thread.
    void analysisDone(std::shared_ptr<const conversion::WavAnalysisResult> result);
    void discDone();

private:
    QThreadPool pool_;
    std::shared_ptr<DiscCheck> disc_;
    QThread *discThread_ = nullptr;
    int pending_ = 0;
};

// The AccurateRip id text of the log: "dBAR-nnn-xxxxxxxx-yyyyyyyy-zzzzzzzz".
QString accurateRipIdText(const accuraterip::DiscIds &ids);

} // namespace conversion
