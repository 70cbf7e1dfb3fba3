#include "app/run/conversionJob.h"

#include "cd/trackRecord.h"
#include "core/report.h"
#include "tools/id3.h"
#include "wav/wavHeader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace conversion {

namespace {

// Directory and option texts the tools are given hold up to 255 bytes.
constexpr std::size_t kFieldMax = 255;

// A path the system takes: below PATH_MAX bytes, and a file name that its
// directory's file system allows (NAME_MAX bytes on most).
bool pathFits(const std::string &path)
{
    if (path.size() >= PATH_MAX)
        return false;
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const long nameMax = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    const std::size_t name = slash == std::string::npos ? path.size() : path.size() - slash - 1;
    return name <= std::size_t(nameMax > 0 ? nameMax : NAME_MAX);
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

// The file a path names as one text for every spelling of it: the real
// directory (links and "." and ".." resolved, the directory exists) and the
// file name, as bytes.
std::string resolvedPath(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    char real[PATH_MAX];
    if (!::realpath(directory.c_str(), real))
        return path;
    return std::string(real) + '/' + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

// Works out every name the run will write before anything starts: two files
// of the run written to one name would leave only the last of them, and a
// grab into a file of the WAV list would overwrite the user's file. Reports
// the first clash.
bool outputNamesDistinct(const ConversionSettings &settings, RunEnvironment &environment)
{
    // Where each MP3 comes from: a WAV-list file, or a track (number > 0).
    struct Source {
        std::string wavPath;
        std::uint32_t track = 0;
    };
    const std::string mp3Directory(settings.mp3Directory.view());
    std::map<std::string, Source> mp3s;
    std::map<std::string, std::string> listFiles; // resolved path -> the listed path
    for (const std::string &wav : settings.wavQueue) {
        listFiles.emplace(resolvedPath(wav), wav);
        const std::string mp3 = mp3FileNameFor(wav, mp3Directory);
        const auto [found, added] = mp3s.emplace(mp3, Source{wav, 0});
        if (!added) {
            showError("%s and %s would both be written to %s.", found->second.wavPath.c_str(), wav.c_str(),
                      mp3.c_str());
            return false;
        }
    }
    for (const std::uint32_t trackNumber : settings.trackNumbers) {
        TrackRecord record;
        std::string fileName;
        if (!environment.findTrack(trackNumber, record, fileName) || record.isData())
            continue;
        const std::string wav = std::string(settings.tempDirectory.view()) + fileName + ".wav";
        if (const auto listed = listFiles.find(resolvedPath(wav)); listed != listFiles.end()) {
            showError("Track %u would be grabbed into %s, a file of the WAV list; change the file name format.",
                      unsigned(trackNumber), listed->second.c_str());
            return false;
        }
        const std::string mp3 = mp3FileNameFor(wav, mp3Directory);
        const auto [found, added] = mp3s.emplace(mp3, Source{wav, trackNumber});
        if (added)
            continue;
        if (found->second.track != 0)
            showError("Tracks %u and %u would both be written to %s; change the file name format.",
                      unsigned(found->second.track), unsigned(trackNumber), mp3.c_str());
        else
            showError("%s and track %u would both be written to %s.", found->second.wavPath.c_str(),
                      unsigned(trackNumber), mp3.c_str());
        return false;
    }
    return true;
}

// A WAV-list file at its turn: it may have gone or changed since it was
// listed, and an encoder handed a folder or a text makes a useless MP3 of it
// and ends well. Reports a file that cannot be encoded.
bool usableWavFile(const std::string &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            showError("%s is skipped: it does not exist.", path.c_str());
        else
            showError("%s is skipped: %s.", path.c_str(), std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        showError("%s is skipped: it is not a file.", path.c_str());
        return false;
    }
    WavHeader header;
    const int handle = openWavFile(path, header);
    if (handle <= 0) {
        showError("%s is skipped: it is not a WAV file.", path.c_str());
        return false;
    }
    closeWavFile(handle);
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
    if (!textsFit(settings) || !directoriesUsable(settings) || !outputNamesDistinct(settings, environment)) {
        // Nothing starts; programs of an earlier run keep their state.
        emit finished();
        return;
    }
    settings_ = std::move(settings);
    environment_ = &environment;
    stopRequested_ = false;
    advance(kStartMarker, 0);
}

void ConversionJob::abortRun(AppHandle failed, const char *executable, int exitCode, AppHandle other)
{
    // A program that was terminated by Stop, or because the other one failed,
    // ends with 128 + SIGTERM: that is no news of its own.
    if (stopRequested_)
        return;
    // The tool's own words: its console window has closed with it.
    const QByteArray reason = launcher_.lastOutputLine(failed).toUtf8();
    if (reason.isEmpty())
        showError("%s returned with errorlevel %d, aborting MP3 encoding.", executable, exitCode);
    else
        showError("%s returned with errorlevel %d, aborting MP3 encoding: %s", executable, exitCode,
                  reason.constData());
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
        if (found)
            writeId3Tag(mp3Target_, record);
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
        return Event::Start;
    }
    if (app == encoderApp_ && app != 0) {
        finishEncode(encoderRun_);
        encodeOpen_ = false;
        if (exitCode != 0 && settings_.encoder.encodertype != ProgramType::win32os2) {
            abortRun(app, settings_.encoder.encoderexe.c_str(), exitCode, grabberApp_);
            return Event::Other;
        }
        encoderEnded();
        return Event::EncoderEnded;
    }
    if (app == grabberApp_ && app != 0) {
        finishGrab(grabberRun_);
        if (exitCode != 0 && settings_.grabber.grabbertype != ProgramType::win32os2) {
            abortRun(app, settings_.grabber.grabberexe.c_str(), exitCode, encoderApp_);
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
    mp3Target_ = encoderRun_.mp3FileName.str();
    return encoderApp_ != 0;
}

void ConversionJob::startNextGrab()
{
    // A selected track whose record has left the list has no file name to
    // grab into: it is skipped.
    TrackRecord record;
    std::string fileName;
    while (nextTrack_ < settings_.trackNumbers.size()) {
        const std::uint32_t number = settings_.trackNumbers[nextTrack_];
        const bool found = environment_->findTrack(number, record, fileName);
        if (found && !record.isData())
            break;
        // A data track holds nothing a grabber could make a WAV file of.
        if (found)
            showError("Track %u is a data track and is skipped.", unsigned(number));
        ++nextTrack_;
    }
    if (nextTrack_ >= settings_.trackNumbers.size())
        return;

    const std::uint32_t trackNumber = settings_.trackNumbers[nextTrack_];
    // Cut, the name would lose its extension or more and the MP3 would be
    // named after what is left: a name the system cannot take is skipped
    // like a track whose grab could not start.
    const std::string target = std::string(settings_.tempDirectory.view()) + fileName + ".wav";
    if (!pathFits(target)) {
        showError("The file name %s is too long.", target.c_str());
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

    // The WAV list first, one file per step, before any grab. A file that
    // cannot be encoded is skipped; when no file is left the tracks follow
    // in this step.
    if (wavCursor_ < settings_.wavQueue.size() && kind != Event::Other) {
        while (wavCursor_ < settings_.wavQueue.size() && !usableWavFile(settings_.wavQueue[wavCursor_]))
            ++wavCursor_;
        const bool encodes = wavCursor_ < settings_.wavQueue.size();
        if (encodes) {
            const std::string name = settings_.wavQueue[wavCursor_];
            startEncode(name);
            encodingListFile_ = name;
            ++wavCursor_;
        }
        if (wavCursor_ >= settings_.wavQueue.size()) {
            settings_.wavQueue.clear();
            settings_.wavQueue.shrink_to_fit();
            wavCursor_ = 0;
        }
        if (encodes) {
            if (encoderApp_ == 0) {
                showStatus("Conversion stopped.");
                emit finished();
            }
            return;
        }
    }

    // Encode a grabbed WAV.
    if ((kind == Event::GrabberEnded && encoderApp_ == 0) ||
        (settings_.superGrab && (kind == Event::EncoderEnded || kind == Event::Start) && !pendingWav_.empty())) {
        encodingWav_ = std::move(pendingWav_);
        pendingWav_.clear();
        startEncode(encodingWav_);
        encodingTrack_ = grabbingTrack_;
    }

    // Grab the next track.
    if (nextTrack_ < settings_.trackNumbers.size() &&
        (((kind == Event::Start || kind == Event::EncoderEnded) && grabberApp_ == 0) ||
         (settings_.superGrab && kind == Event::GrabberEnded && pendingWav_.empty())))
        startNextGrab();

    if (grabberApp_ == 0 && encoderApp_ == 0) {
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
