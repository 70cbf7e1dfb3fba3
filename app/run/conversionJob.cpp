#include "app/run/conversionJob.h"

#include "cd/trackRecord.h"
#include "core/report.h"
#include "tools/id3.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace conversion {

namespace {

// Path fields hold up to 511 bytes.
constexpr std::size_t kPathMax = 511;

// Directory and option texts the tools are given hold up to 255 bytes.
constexpr std::size_t kFieldMax = 255;

std::string cutPath(std::string_view path)
{
    return cutUtf8(path, kPathMax);
}

// A directory "/"-ended by the snapshot: its text before that "/".
std::size_t directoryLength(std::string_view directory)
{
    return directory.ends_with('/') ? directory.size() - 1 : directory.size();
}

// Reports the first text the run needs that is too long to pass on whole.
bool textsFit(const ConversionSettings &settings)
{
    const bool encodes = !settings.wavQueue.empty() || !settings.trackNumbers.empty();
    const bool grabs = !settings.trackNumbers.empty();
    if (encodes && directoryLength(settings.mp3Directory.view()) > kFieldMax) {
        showError("The MP3 directory %s is too long.", settings.mp3Directory.c_str());
        return false;
    }
    if (encodes && settings.encoderOptions.size() > kFieldMax) {
        showError("The encoder options %s are too long.", settings.encoderOptions.c_str());
        return false;
    }
    if (grabs && directoryLength(settings.tempDirectory.view()) > kFieldMax) {
        showError("The temporary directory %s is too long.", settings.tempDirectory.c_str());
        return false;
    }
    if (grabs && settings.grabberOptions.size() > kFieldMax) {
        showError("The grabber options %s are too long.", settings.grabberOptions.c_str());
        return false;
    }
    return true;
}

// errno of a directory the tools cannot write their files into, or 0.
int directoryProblem(const std::string &directory)
{
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    return ::access(directory.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

// Reports a named directory the run would write into and cannot: every tool
// would fail on it, with only an exit code to show for it. An empty field is
// the current directory.
bool directoriesUsable(const ConversionSettings &settings)
{
    const bool encodes = !settings.wavQueue.empty() || !settings.trackNumbers.empty();
    const bool grabs = !settings.trackNumbers.empty();
    if (encodes && !settings.mp3Directory.empty()) {
        if (const int error = directoryProblem(settings.mp3Directory.str())) {
            showError("The MP3 directory %s cannot be used: %s.", settings.mp3Directory.c_str(), std::strerror(error));
            return false;
        }
    }
    if (grabs && !settings.tempDirectory.empty()) {
        if (const int error = directoryProblem(settings.tempDirectory.str())) {
            showError("The temporary directory %s cannot be used: %s.", settings.tempDirectory.c_str(),
                      std::strerror(error));
            return false;
        }
    }
    return true;
}

} // namespace

ConversionJob::ConversionJob(Launcher &launcher, QObject *parent) : QObject(parent), launcher_(launcher)
{
}

ConversionJob::~ConversionJob() = default;

bool ConversionJob::programsRunning() const
{
    return (grabberApp_ != 0 && launcher_.isRunning(grabberApp_)) ||
           (encoderApp_ != 0 && launcher_.isRunning(encoderApp_));
}

void ConversionJob::begin(ConversionSettings settings, RunEnvironment &environment)
{
    if (!textsFit(settings) || !directoriesUsable(settings)) {
        // Nothing starts; programs of an earlier run keep their state.
        emit finished();
        return;
    }
    settings_ = std::move(settings);
    environment_ = &environment;
    stopRequested_ = false;
    advance(kStartMarker, 0);
}

void ConversionJob::abortRun(const char *executable, int exitCode, AppHandle other)
{
    showError("%s returned with errorlevel %d, aborting MP3 encoding.", executable, exitCode);
    launcher_.terminate(other);
    stopRequested_ = true;
}

void ConversionJob::encoderEnded()
{
    encoderApp_ = 0;
    if (!encodingListFile_.empty() && settings_.removeAfterEncoding) {
        environment_->removeWavRecord(encodingListFile_);
        encodingListFile_.clear();
    }
    if (encodingTrack_ != 0) {
        TrackRecord record;
        std::string fileName;
        const bool found = environment_->findTrack(encodingTrack_, record, fileName);
        if (found && settings_.removeAfterEncoding)
            environment_->deselectTrack(encodingTrack_);
        encodingTrack_ = 0;
        std::remove(encodingWav_.c_str());
        encodingWav_.clear();
        if (::access(mp3Target_.c_str(), F_OK) != 0 || (found && writeId3Tag(mp3Target_, record) == 0))
            ++failures_;
    } else if (::access(mp3Target_.c_str(), F_OK) != 0) {
        ++failures_; // the encoder ended well and wrote nothing
    }
}

ConversionJob::Event ConversionJob::handleEvent(AppHandle app, int exitCode)
{
    if (app == kStartMarker) {
        if (encodeOpen_)
            leftoverEncodes_.emplace_back(encoderApp_, std::move(encoderRun_));
        encoderRun_ = EncoderRun{};
        encodeOpen_ = false;
        encoderApp_ = 0;
        grabberApp_ = 0;
        nextTrack_ = 0;
        wavCursor_ = 0;
        grabbingTrack_ = 0;
        encodingTrack_ = 0;
        encodingListFile_.clear();
        pendingWav_.clear();
        encodingWav_.clear();
        grabTarget_.clear();
        failures_ = 0;
        return Event::Start;
    }
    if (app == encoderApp_ && app != 0) {
        finishEncode(encoderRun_);
        encodeOpen_ = false;
        if (exitCode != 0 && settings_.encoder.encodertype != ProgramType::win32os2) {
            abortRun(settings_.encoder.encoderexe.c_str(), exitCode, grabberApp_);
            return Event::Other;
        }
        encoderEnded();
        return Event::EncoderEnded;
    }
    if (app == grabberApp_ && app != 0) {
        finishGrab(grabberRun_);
        if (exitCode != 0 && settings_.grabber.grabbertype != ProgramType::win32os2) {
            abortRun(settings_.grabber.grabberexe.c_str(), exitCode, encoderApp_);
            return Event::Other;
        }
        grabberApp_ = 0;
        pendingWav_ = std::move(grabTarget_);
        grabTarget_.clear();
        return Event::GrabberEnded;
    }
    const auto leftover = std::find_if(leftoverEncodes_.begin(), leftoverEncodes_.end(),
                                       [app](const auto &entry) { return entry.first == app; });
    if (leftover != leftoverEncodes_.end()) {
        finishEncode(leftover->second);
        leftoverEncodes_.erase(leftover);
    }
    return Event::Other;
}

bool ConversionJob::startEncode(const std::string &input)
{
    EncoderRequest request{};
    request.encoder = settings_.encoder;
    request.inputWavPath = input;
    request.mp3Directory = settings_.mp3Directory.view();
    request.encoderOptions = settings_.encoderOptions.view();
    request.bitrate = settings_.bitrate;
    request.highQuality = settings_.highQuality;
    request.lowPriority = settings_.lowPriority;
    encoderApp_ = startEncoder(launcher_, request, encoderRun_);
    encodeOpen_ = encoderApp_ != 0;
    if (encodeOpen_)
        showStatus("Encoding %s", input.c_str());
    mp3Target_ = cutPath(encoderRun_.mp3FileName.view());
    return encoderApp_ != 0;
}

void ConversionJob::startNextGrab()
{
    // A selected track whose record has left the list has no file name to
    // grab into: it is skipped.
    TrackRecord record;
    std::string fileName;
    while (nextTrack_ < settings_.trackNumbers.size() &&
           !environment_->findTrack(settings_.trackNumbers[nextTrack_], record, fileName))
        ++nextTrack_;
    if (nextTrack_ >= settings_.trackNumbers.size())
        return;

    const std::uint32_t trackNumber = settings_.trackNumbers[nextTrack_];
    // Cut, the name would lose its extension or more and the MP3 would be
    // named after what is left: such a track is skipped like one whose grab
    // could not start.
    const std::string target = std::string(settings_.tempDirectory.view()) + fileName + ".wav";
    if (target.size() > kPathMax) {
        showError("The file name %s is too long.", target.c_str());
        ++failures_;
        ++nextTrack_;
        return;
    }
    grabTarget_ = target;

    GrabberRequest request{};
    request.grabber = settings_.grabber;
    request.outputWavPath = grabTarget_;
    request.grabberOptions = settings_.grabberOptions.view();
    request.trackNumber = trackNumber;
    request.lowPriority = settings_.superGrab && settings_.lowPriority;
    request.drive = settings_.drive;
    grabbingTrack_ = trackNumber;
    grabberApp_ = startGrabber(launcher_, request, grabberRun_);
    if (grabberApp_ != 0)
        showStatus("Grabbing track %u", unsigned(trackNumber));
    else
        ++failures_;
    ++nextTrack_; // also when the start failed: that track is skipped
}

void ConversionJob::advance(AppHandle app, int exitCode)
{
    if (!environment_)
        return;
    const Event kind = handleEvent(app, exitCode);

    // The session windows close with their programs: the status line tells
    // how the run went on and how it ended.
    if (stopRequested_) {
        showStatus("Conversion stopped.");
        emit finished();
        return;
    }

    // The WAV list first, one file per step, before any grab.
    if (wavCursor_ < settings_.wavQueue.size() && kind != Event::Other) {
        const std::string name = settings_.wavQueue[wavCursor_];
        startEncode(name);
        encodingListFile_ = name;
        if (++wavCursor_ >= settings_.wavQueue.size()) {
            settings_.wavQueue.clear();
            settings_.wavQueue.shrink_to_fit();
            wavCursor_ = 0;
        }
        if (encoderApp_ == 0) {
            showStatus("Conversion stopped.");
            emit finished();
        }
        return;
    }

    // Encode a grabbed WAV.
    if ((kind == Event::GrabberEnded && encoderApp_ == 0) ||
        (settings_.superGrab && (kind == Event::EncoderEnded || kind == Event::Start) && !pendingWav_.empty())) {
        encodingWav_ = std::move(pendingWav_);
        pendingWav_.clear();
        if (!startEncode(encodingWav_))
            ++failures_;
        encodingTrack_ = grabbingTrack_;
    }

    // Grab the next track.
    if (nextTrack_ < settings_.trackNumbers.size() &&
        (((kind == Event::Start || kind == Event::EncoderEnded) && grabberApp_ == 0) ||
         (settings_.superGrab && kind == Event::GrabberEnded && pendingWav_.empty())))
        startNextGrab();

    if (grabberApp_ == 0 && encoderApp_ == 0) {
        if (failures_ == 1)
            showStatus("Conversion finished with errors. 1 file failed.");
        else if (failures_ > 1)
            showStatus("Conversion finished with errors. %d files failed.", failures_);
        else
            showStatus("Conversion finished.");
        emit finished();
    }
}

void ConversionJob::stop()
{
    stopRequested_ = true;
    if (grabberApp_ != 0 && !launcher_.terminate(grabberApp_))
        showError("Could not kill %s, sorry.", settings_.grabber.grabberexe.c_str());
    if (encoderApp_ != 0 && !launcher_.terminate(encoderApp_))
        showError("Could not kill %s, sorry.", settings_.encoder.encoderexe.c_str());
}

} // namespace conversion
