#include "run/runTasks.h"

#include "tools/toolCommand.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace conversion {

EncodeTask::EncodeTask(Launcher &launcher, RunLedger &ledger, std::size_t file, std::string listFile,
                       std::uint32_t track, QObject *parent)
    : QObject(parent), launcher_(launcher), ledger_(ledger), file_(file), listFile_(std::move(listFile)), track_(track)
{
}

bool EncodeTask::start(const EncoderRequest &request)
{
    type_ = request.encoder.encodertype;
    input_ = request.inputWavPath;
    if (request.partialName.empty())
        targetBefore_ = stateOf(mp3FileNameFor(input_, toolcommand::withSlash(request.mp3Directory),
                                               encoderOutputExtension(request.encoder)));
    app_ = startEncoder(launcher_, request, run_);
    if (app_ == 0)
        return false;
    mp3Target_ = run_.mp3FileName;
    partial_ = request.partialName;
    ledger_.addPartial(partial_);
    emit started();
    return true;
}

bool EncodeTask::terminate()
{
    if (app_ == 0 || !launcher_.terminate(app_))
        return false;
    terminated_ = true;
    return true;
}

void EncodeTask::retire(std::function<bool(const std::string &mp3)> sharedTarget)
{
    retired_ = true;
    sharedTarget_ = std::move(sharedTarget);
}

// What an encode that did not end well was writing. Its own name beside the
// MP3 file goes always; an MP3 file it wrote directly goes when the encode
// made or changed it, so a file that was there and never touched stays. An
// encode of an earlier run leaves a file alone that the running run is
// writing again.
void EncodeTask::discardOutput()
{
    if (!partial_.empty()) {
        ledger_.removePartial(partial_);
        return;
    }
    if (retired_ && sharedTarget_ && sharedTarget_(mp3Target_))
        return;
    const FileState now = stateOf(mp3Target_);
    if (now.exists && !unchanged(targetBefore_, now))
        std::remove(mp3Target_.c_str());
}

void EncodeTask::discard()
{
    finishEncode(run_);
    discardOutput();
    if (track_ != 0)
        ledger_.removeGrabbedWav(input_);
}

void EncodeTask::programEnded(int exitCode)
{
    if (retired_ || terminated_) {
        // Ended by Stop or for another program's failure: no error of its
        // own, and whatever exit code it gave, its file was cut short.
        discard();
        if (!retired_)
            emit stopped();
        return;
    }
    finishEncode(run_);
    if (exitCode != 0 && type_ != ProgramType::win32os2) {
        // The WAV of the failed encode stays for a look at it.
        discardOutput();
        emit failed(exitCode);
        return;
    }
    emit finished();
}

GrabTask::GrabTask(Launcher &launcher, std::size_t file, std::uint32_t track, QObject *parent)
    : QObject(parent), launcher_(launcher), file_(file), track_(track)
{
}

bool GrabTask::start(const GrabberRequest &request)
{
    type_ = request.grabber.grabbertype;
    target_ = request.outputWavPath;
    app_ = startGrabber(launcher_, request, run_);
    grabberFile_ = run_.grabberFile;
    if (app_ == 0)
        return false;
    emit started();
    return true;
}

bool GrabTask::terminate()
{
    if (app_ == 0 || !launcher_.terminate(app_))
        return false;
    terminated_ = true;
    return true;
}

void GrabTask::retire(std::function<bool(const GrabTask &)> inUse)
{
    retired_ = true;
    inUse_ = std::move(inUse);
}

// A grab of an earlier run that Stop ended: what it wrote goes, unless the
// grab of the running run writes there now.
void GrabTask::discardLeftover()
{
    if (inUse_ && inUse_(*this))
        return;
    std::remove(grabberFile_.c_str());
    if (!target_.empty())
        std::remove(target_.c_str());
}

void GrabTask::discard()
{
    if (retired_) {
        discardLeftover();
        return;
    }
    if (!target_.empty())
        std::remove(target_.c_str());
    std::remove(grabberFile_.c_str());
    run_ = GrabberRun();
}

void GrabTask::programEnded(int exitCode, bool stopping)
{
    if (retired_) {
        discardLeftover();
        return;
    }
    finishGrab(run_);
    const bool failedByCode = exitCode != 0 && type_ != ProgramType::win32os2;
    const bool wrote = ::access(target_.c_str(), F_OK) == 0;
    if (terminated_ || failedByCode || stopping || !wrote) {
        if (wrote)
            std::remove(target_.c_str());
        if (grabberFile_ != target_)
            std::remove(grabberFile_.c_str());
    }
    if (terminated_ || (stopping && !failedByCode)) {
        // Terminated, or ended while the run stops: nothing encodes it.
        emit stopped();
        return;
    }
    if (failedByCode) {
        emit failed(exitCode);
        return;
    }
    if (!wrote) {
        emit wroteNothing(target_);
        return;
    }
    emit finished(target_);
}

} // namespace conversion
