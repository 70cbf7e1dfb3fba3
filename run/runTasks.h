#pragma once

#include "run/runLedger.h"
#include "tools/encoderCommand.h"
#include "tools/grabberCommand.h"
#include "tools/launcher.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

// One grab and one encode of a conversion run, each started by the run's
// coordinator (ConversionJob) and told its own program's progress and end.
// A task cleans up what its program left unfinished and tells how it ended
// by its signals; what follows from that for the run (the tally, the next
// start, the messages of the run) is the coordinator's.
namespace conversion {

// An encode of one WAV file: a WAV-list file or a grabbed track.
class EncodeTask final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EncodeTask)

public:
    // file: the run's index of the file; listFile: the WAV-list file it
    // reads, or empty; track: the track whose grabbed WAV it reads, or 0.
    EncodeTask(Launcher &launcher, RunLedger &ledger, std::size_t file, std::string listFile, std::uint32_t track,
               QObject *parent = nullptr);

    // Starts the encoder; false when nothing was started (reported). Its
    // own partial name, when it has one, goes to the ledger.
    bool start(const EncoderRequest &request);
    // The program's end. Emits stopped when the run had terminated it,
    // failed when it failed (a win32os2 program's exit code is no news),
    // finished otherwise; after stopped and failed its output is gone.
    void programEnded(int exitCode);
    // The program told how far it has come.
    void programProgress(int percent) { emit progress(percent); }
    // SIGTERM to the program; true when that reached a running program,
    // whose end is then stopped whatever its exit code.
    bool terminate();
    // An encode of an earlier run: its end only cleans up. sharedTarget tells
    // whether the running run is writing the same MP3 file again.
    void retire(std::function<bool(const std::string &mp3)> sharedTarget);
    bool retired() const { return retired_; }
    // What the program was making goes (a process that ends before the
    // end has come).
    void discard();

    AppHandle app() const { return app_; }
    bool isRunning() const { return app_ != 0 && launcher_.isRunning(app_); }
    std::size_t file() const { return file_; }
    std::uint32_t track() const { return track_; }
    const std::string &listFile() const { return listFile_; }
    const std::string &input() const { return input_; }
    const std::string &mp3Target() const { return mp3Target_; }
    // Where it writes until it has ended well; empty: mp3Target.
    const std::string &partial() const { return partial_; }

signals:
    void started();
    void progress(int percent);
    void finished();
    void failed(int exitCode);
    void stopped();

private:
    void discardOutput();

    Launcher &launcher_;
    RunLedger &ledger_;
    AppHandle app_ = 0;
    EncoderRun run_;
    ProgramType type_ = ProgramType::vio;
    std::size_t file_;
    std::string listFile_;
    std::uint32_t track_;
    std::string input_; // the WAV it reads
    std::string mp3Target_;
    std::string partial_;
    FileState targetBefore_; // mp3Target at the start, when the encode writes it directly
    bool terminated_ = false;
    bool retired_ = false;
    std::function<bool(const std::string &)> sharedTarget_;
};

// A grab of one track into its WAV file.
class GrabTask final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GrabTask)

public:
    GrabTask(Launcher &launcher, std::size_t file, std::uint32_t track, QObject *parent = nullptr);

    // Starts the grabber; false when nothing was started (reported).
    bool start(const GrabberRequest &request);
    // The program's end. stopping: the run is stopping. A grab that did not
    // end well leaves nothing (its names held no file of the user's).
    // Emits stopped (terminated by the run, or ended well while the run
    // stops), failed, wroteNothing (ended well, no WAV) or finished with
    // the WAV it made.
    void programEnded(int exitCode, bool stopping);
    void programProgress(int percent) { emit progress(percent); }
    bool terminate();
    // A grab of an earlier run: its end only removes what it wrote, unless
    // inUse says the running run's grab writes the same names.
    void retire(std::function<bool(const GrabTask &)> inUse);
    bool retired() const { return retired_; }
    void discard();

    AppHandle app() const { return app_; }
    bool isRunning() const { return app_ != 0 && launcher_.isRunning(app_); }
    std::size_t file() const { return file_; }
    std::uint32_t track() const { return track_; }
    const std::string &target() const { return target_; }
    const std::string &grabberFile() const { return grabberFile_; }

signals:
    void started();
    void progress(int percent);
    void finished(const std::string &wav);
    void failed(int exitCode);
    void wroteNothing(const std::string &wav);
    void stopped();

private:
    void discardLeftover();

    Launcher &launcher_;
    AppHandle app_ = 0;
    GrabberRun run_;
    ProgramType type_ = ProgramType::vio;
    std::size_t file_;
    std::uint32_t track_;
    std::string target_;
    std::string grabberFile_;
    bool terminated_ = false;
    bool retired_ = false;
    std::function<bool(const GrabTask &)> inUse_;
};

} // namespace conversion
