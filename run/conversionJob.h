#pragma once

#include "core/strings.h"
#include "run/runCover.h"
#include "run/ripResults.h"
#include "run/runLedger.h"
#include "run/runTasks.h"
#include "tags/tagWriter.h"
#include "tools/encoderCommand.h"
#include "tools/grabberCommand.h"
#include "tools/launcher.h"
#include "tools/toolDefinitions.h"

#include <QObject>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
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
    // Whole, so that begin sees a text too long and refuses it instead of
    // cutting it: directories hold up to 255 bytes before their "/",
    // options up to 255 bytes.
    std::string mp3Directory;  // empty, or ending in "/"
    std::string tempDirectory; // empty, or ending in "/"
    // The run's private folder inside tempDirectory that grabs go into,
    // ending in "/"; the job makes it at begin (empty: tempDirectory).
    std::string grabFolder;
    std::string encoderOptions;
    std::string grabberOptions;
    int bitrate = 0; // kbit/s, 0 for "Default"
    bool highQuality = false;
    bool lowPriority = false;
    bool removeAfterEncoding = false;
    bool superGrab = false;
    bool id3v2Tag = true;                    // MP3 files of tracks also get an ID3v2 tag
    int encoders = 1;                        // "Encoders at once": 1 is the run one program after the other
    std::string drive;                       // the whole trimmed text of the drive box
    // The drive or disc image the CD page read its table from, when the
    // grabber is given another name for it (a cue sheet's links); empty:
    // drive.
    std::string tocDrive;
    std::vector<std::uint32_t> trackNumbers; // the selected tracks, in list order
    std::vector<std::string> wavQueue;       // every WAV-list file, in list order
    std::uint32_t trackTotal = 0; // the disc's tracks, for "n/total"; 0: not known
    int readOffset = 0;           // the drive's "Read offset (samples)", for the grabber
    bool ejectWhenDone = false;   // "Eject when done": the tray opens after a run that grabbed without error
    // The disc's front cover (a JPEG or PNG file's bytes) embedded in each
    // file of a track and written beside them; empty: none, or "Cover art" is
    // off.
    std::string coverArt;

    // What the run learns and writes beside the files (all off unless the
    // pages say so).
    bool replayGain = false;     // "ReplayGain tags": track (and album) values in the made files
    bool writeLogAndCue = false; // "Write log and cue sheet": %l.log and %l.cue of a run that grabs
    bool writePlaylist = false;  // "Write playlist": %l.m3u8
    bool wavListAsAlbum = false; // "WAV list as one album": album values for the WAV list's files
    // "AccurateRip server" of a run that grabs tracks; empty: the database
    // is not asked.
    std::string accurateRipServer;
    std::string proxy; // "Proxy URL" of the CDDB page, for the AccurateRip request
    std::string email; // for the User-Agent
    std::string nameSource;        // where the disc's names came from, for the log
    std::string musicBrainzDiscId; // for the log
    std::string toolFile;                    // the tool file the entries come from, for the messages
    // The answers given before the run: files written to one name get
    // numbered names ("name (2)", "name (3)" in list order), and the files
    // (their index in the run) whose target exists and is kept are skipped.
    bool numberClashes = false;
    std::vector<std::size_t> skipFiles;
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
    // Opens the drive's tray at the end of a run that grabbed its tracks
    // without an error ("Eject when done"); a disc image is left alone.
    virtual void ejectDrive(const std::string &drive);
};

// A file of the run, in the run's order: the WAV list's files first, then
// the selected tracks.
struct RunFile {
    std::size_t index = 0;
    std::uint32_t track = 0; // the track's number; 0 for a WAV-list file
    std::string wavFile;     // the WAV-list file; empty for a track
    std::uint64_t bytes = 0; // of audio: the WAV file's size, the track's
    int steps = 1;           // a track is grabbed, then encoded
};

// Where a file of the run stands.
enum class FileStep { Grabbing, Waiting, Encoding, Done, Failed, Stopped, Skipped };

// The run's coordinator: a state machine stepped once at the start and once
// per program end, all on the main thread. It plans the run before anything
// starts (planRun), starts one task per grab and per encode (GrabTask,
// EncodeTask) and hands each program's end to its task, and keeps what the
// run made and has not kept in one ledger (RunLedger). Files of the WAV list are encoded first, in
// list order, then the selected tracks are grabbed and encoded. With one
// encoder at a time a grab and an encode alternate or, with super grab, the
// next grab runs beside the running encode with at most one grabbed WAV
// waiting. With more encoders up to that many encode at once: WAV-list files
// are started in list order as encoders come free, and the one grabber of
// the drive goes on from track to track while they encode, with at most as
// many grabbed WAVs waiting as there are encoders. Each encode writes to a
// name of its own in the MP3 directory and gets its final name once it has
// ended well and is tagged, so a file under its final name is always whole.
// The owner connects the launcher's finished to advance.
//
// Nothing unfinished stays behind: an encode that was stopped or failed
// leaves no output, and the grabbed WAVs of files the run stopped are
// removed (only files the run made, never a file that was there before).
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
    // Grabbed WAVs that wait for an encoder are removed at once, the files
    // of the programs still running when each one's end comes.
    void stop();
    // After stop, for a process that ends before every end has come:
    // removes what the programs still running were making (their
    // unfinished output, the WAV they grab or read) and gives the files of a
    // short-named encode their names back.
    void discardUnfinished();

    bool running() const { return grab_ || !encodes_.empty(); }
    // True while the end of a program the job started, of this run or an
    // earlier one, has still to come.
    bool awaitingEnds() const { return running() || !leftoverEncodes_.empty() || !leftoverGrabs_.empty(); }
    std::size_t encodesRunning() const { return encodes_.size(); }

    // The files and folders the job's runs made and have not kept. A folder
    // added here goes at the first finished after which the job awaits no
    // program's end.
    RunLedger &ledger() { return ledger_; }

    // True while a grabber or encoder the run started has not ended yet.
    // finished can come before that: after Stop or a failed tool the other
    // program is still being terminated.
    bool programsRunning() const;

signals:
    // The run has ended (or did not start): Convert may be pressed again.
    void finished();
    // The run has begun with these files.
    void filesListed(const std::vector<conversion::RunFile> &files);
    // What a file's Progress column says once its checks are in ("Accurate
    // (confidence 12)"), after its step.
    void fileNote(const conversion::RunFile &file, const QString &text);
    // A file's step: value is the percentage a tool told (-1: none yet) while
    // grabbing or encoding, the exit code when it failed.
    void fileChanged(const conversion::RunFile &file, conversion::FileStep step, int value);

private:
    // GrabbedNothing: a grabber ended well and left no WAV file.
    enum class Event { Start, EncoderEnded, GrabberEnded, GrabbedNothing, Other };

    // A grabbed WAV waiting for an encoder.
    struct Grabbed {
        std::string wav;
        std::uint32_t track = 0;
        std::size_t file = 0;
    };

    bool parallel() const { return settings_.encoders > 1; }
    bool pipelined() const { return settings_.superGrab || parallel(); }
    Event handleEvent(AppHandle app, int exitCode);
    void encoderEnded(const EncodeTask &encode);
    void removeWavsOfStoppedFiles();
    bool startEncode(const std::string &input, std::size_t file, const std::string &listFile, std::uint32_t track);
    void startNextGrab();
    void abortRun(const char *executable, int exitCode, AppHandle failed);
    bool tagFile(const std::string &path, const TrackRecord &record) const;
    void tell(std::size_t file, FileStep step, int value);
    void toolProgress(AppHandle app, int percent);
    std::string makePartialFile(const std::string &mp3Target) const;
    bool toolMissing(const std::string &executable);
    void showEndStatus();
    void endRun(bool stopped);

    Launcher &launcher_;
    ConversionSettings settings_;
    RunEnvironment *environment_ = nullptr;

    std::size_t wavCursor_ = 0;
    std::size_t nextTrack_ = 0;
    bool stopRequested_ = false;
    bool failedEnd_ = false;                           // the run stops for a failed file, not for Stop
    std::size_t trackFileBase_ = 0;                    // files_ index of the first track
    std::unique_ptr<GrabTask> grab_;                   // the running grab
    std::vector<std::unique_ptr<EncodeTask>> encodes_; // in the order they started
    std::deque<Grabbed> pendingWavs_;                  // in the order they were grabbed
    std::vector<RunFile> files_;
    std::vector<std::string> numbers_; // by file: the number a clash gave its name, or empty
    std::vector<bool> skips_;          // by file: its existing target is kept
    int failures_ = 0;                 // files of this run that were skipped or not written
    // What the end of the program that is ending made of it, set by the
    // signals of its task.
    Event event_ = Event::Other;

    // Tasks of an earlier run whose end had not come when a new run began
    // (Stop, then Convert while a terminated program was still going): at
    // their ends they only clean up what they made.
    std::vector<std::unique_ptr<EncodeTask>> leftoverEncodes_;
    std::vector<std::unique_ptr<GrabTask>> leftoverGrabs_;

    // The files the job's runs made and have not kept: grabbed WAVs (a
    // later Convert may grab into them again, and only they are removed as
    // the run's own) and the partial files the encodes write.
    RunLedger ledger_;
    RunCover cover_; // the disc's front cover, for the files of tracks

    // The reads beside the encodes, the verdicts, ReplayGain and the files
    // beside the rip.
    RipResults results_;
};

} // namespace conversion
