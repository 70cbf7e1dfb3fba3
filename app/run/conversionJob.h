#pragma once

#include "core/strings.h"
#include "tools/encoderCommand.h"
#include "tools/grabberCommand.h"
#include "tools/launcher.h"
#include "tools/toolDefinitions.h"

#include <QObject>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TrackRecord;

// The conversion run: encodes the WAV page's files, then grabs and encodes
// the CD page's selected tracks, one program end at a time.
namespace conversion {

// The app handle of the first step, which no program has.
inline constexpr AppHandle kStartMarker = -1;

// What Convert takes from the MP3 and CD pages and the two lists.
struct ConversionSettings {
    EncoderEntry encoder{}; // all zero when no entry matched the encoder box
    GrabberEntry grabber{}; // all zero when no entry matched the grabber box
    // Wider than the run allows, so that begin sees a text too long and
    // refuses it instead of cutting it: directories hold up to 255 bytes
    // before their "/", options up to 255 bytes.
    FixedText<512> mp3Directory;  // empty, or ending in "/"
    FixedText<512> tempDirectory; // empty, or ending in "/"
    FixedText<512> encoderOptions;
    FixedText<512> grabberOptions;
    int bitrate = 0; // kbit/s, 0 for "Default"
    bool highQuality = false;
    bool lowPriority = false;
    bool removeAfterEncoding = false;
    bool superGrab = false;
    std::string drive;                       // the whole trimmed text of the drive box
    std::vector<std::uint32_t> trackNumbers; // the selected tracks, in list order
    std::vector<std::string> wavQueue;       // every WAV-list file, in list order
};

// What the run reaches outside itself: the two lists, looked up afresh at
// every step since the user may edit them meanwhile.
class RunEnvironment {
public:
    virtual ~RunEnvironment() = default;

    // The first record of the track list (item order) with the track number;
    // false when the list holds none. fileName is the record's text.
    virtual bool findTrack(std::uint32_t trackNumber, TrackRecord &record, std::string &fileName) = 0;
    // Takes the selected emphasis off the first record with the track number.
    virtual void deselectTrack(std::uint32_t trackNumber) = 0;
    // Removes and frees the first WAV-list record whose path (the bytes the
    // run was given) equals text.
    virtual void removeWavRecord(const std::string &text) = 0;
};

// The run: a state machine stepped once at the start and once per program
// end, all on the main thread. Files of the WAV list are encoded first, one
// at a time, then the selected tracks are grabbed and encoded, alternately
// or, with super grab, the next grab beside the running encode with at most
// one grabbed WAV waiting. The owner connects the launcher's finished to
// advance.
class ConversionJob final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversionJob)

public:
    explicit ConversionJob(Launcher &launcher, QObject *parent = nullptr);
    ~ConversionJob() override;

    // Takes the settings and makes the first step. A directory or option
    // text longer than 255 bytes that the run would need is reported and the
    // run ends at once, before anything starts.
    void begin(ConversionSettings settings, RunEnvironment &environment);
    // One step: app is kStartMarker at the start, else the handle of a
    // program that ended with exitCode.
    void advance(AppHandle app, int exitCode);
    // Terminates what runs; the run ends at the program end that follows.
    void stop();

    bool running() const { return grabberApp_ != 0 || encoderApp_ != 0; }
    AppHandle grabberApp() const { return grabberApp_; }
    AppHandle encoderApp() const { return encoderApp_; }

    // True while a grabber or encoder the run started has not ended yet.
    // finished can come before that: after Stop or a failed tool the other
    // program is still being terminated.
    bool programsRunning() const;

signals:
    // The run has ended (or did not start): Convert may be pressed again.
    void finished();

private:
    enum class Event { Start, EncoderEnded, GrabberEnded, Other };

    Event handleEvent(AppHandle app, int exitCode);
    void encoderEnded();
    bool startEncode(const std::string &input);
    void startNextGrab();
    void abortRun(AppHandle failed, const char *executable, int exitCode, AppHandle other);

    Launcher &launcher_;
    ConversionSettings settings_;
    RunEnvironment *environment_ = nullptr;

    std::size_t wavCursor_ = 0;
    std::size_t nextTrack_ = 0;
    AppHandle grabberApp_ = 0;
    AppHandle encoderApp_ = 0;
    bool stopRequested_ = false;
    std::string grabTarget_;
    std::string pendingWav_;
    std::string encodingWav_;
    std::string encodingListFile_;
    std::uint32_t grabbingTrack_ = 0;
    std::uint32_t encodingTrack_ = 0;
    std::string mp3Target_;
    GrabberRun grabberRun_{};
    EncoderRun encoderRun_{};
    bool encodeOpen_ = false; // encoderRun_ awaits its finishEncode

    // Encoders of an earlier run whose end had not come when a new run
    // began (Stop, then Convert while the terminated encoder was still
    // going): their short-name renames are still undone when they end.
    std::vector<std::pair<AppHandle, EncoderRun>> leftoverEncodes_;
};

} // namespace conversion
