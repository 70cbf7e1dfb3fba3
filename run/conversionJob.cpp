#include "run/conversionJob.h"

#include "cd/cdDrive.h"
#include "cd/fileNames.h"
#include "cd/trackRecord.h"
#include "core/report.h"
#include "run/runPlan.h"
#include "tags/id3.h"
#include "tags/tagWriter.h"
#include "tools/toolCommand.h"
#include "wav/wavHeader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace conversion {

namespace {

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

// A WAV-list file at its turn: it may have gone or changed since it was
// listed, and an encoder handed a folder or a text makes a useless MP3 of it
// and ends well. Reports a file that cannot be encoded.
bool usableWavFile(const std::string &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            showError(QCoreApplication::translate("ConversionJob", "%1 is skipped: it does not exist.")
                          .arg(report::text(path.c_str())));
        else
            showError(QCoreApplication::translate("ConversionJob", "%1 is skipped: %2.")
                          .arg(report::text(path.c_str()), report::text(std::strerror(errno))));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        showError(QCoreApplication::translate("ConversionJob", "%1 is skipped: it is not a file.")
                      .arg(report::text(path.c_str())));
        return false;
    }
    WavHeader header;
    const int handle = openWavFile(path, header);
    if (handle <= 0) {
        showError(QCoreApplication::translate("ConversionJob", "%1 is skipped: it is not a WAV file.")
                      .arg(report::text(path.c_str())));
        return false;
    }
    closeWavFile(handle);
    return true;
}

// True when the system can start the executable: a path names an
// executable file, a bare name is found in PATH as the launcher looks it up.
bool toolInstalled(const std::string &executable)
{
    if (executable.find('/') != std::string::npos)
        return ::access(executable.c_str(), X_OK) == 0;
    const char *path = std::getenv("PATH");
    const std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t begin = 0;
    while (begin <= folders.size()) {
        std::size_t end = folders.find(':', begin);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > begin ? folders.substr(begin, end - begin) : std::string(".");
        const std::string candidate = folder + "/" + executable;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        begin = end + 1;
    }
    return false;
}

// A folder only this process may enter, made inside folder ("" is the
// current directory); empty when it cannot be made (errno tells why).
std::string makePrivateFolder(const std::string &folder)
{
    std::string name = (folder.empty() ? std::string("./") : folder) + "quendril-XXXXXX";
    if (!::mkdtemp(name.data()))
        return std::string();
    return name;
}

} // namespace

void RunEnvironment::ejectDrive(const std::string &drive)
{
    ejectDisc(drive);
}

// A tool the tool file names and the system lacks: told once, with the file
// that names it, and not started.
bool ConversionJob::toolMissing(const std::string &executable)
{
    if (executable.empty() || toolInstalled(executable))
        return false;
    showError(QCoreApplication::translate("ConversionJob", "%1 is not installed (the tool file %2 names it).")
                  .arg(report::text(executable.c_str()), report::text(settings_.toolFile.c_str())));
    return true;
}

void ConversionJob::showEndStatus()
{
    if (failures_ == 1)
        showStatus(QCoreApplication::translate("ConversionJob", "Conversion finished with errors. 1 file failed."));
    else if (failures_ > 1)
        showStatus(QCoreApplication::translate("ConversionJob", "Conversion finished with errors. %1 files failed.")
                       .arg(QString::number(failures_)));
    else
        showStatus(QCoreApplication::translate("ConversionJob", "Conversion finished."));
}

ConversionJob::ConversionJob(Launcher &launcher, QObject *parent) : QObject(parent), launcher_(launcher)
{
    connect(&launcher_, &Launcher::progress, this, &ConversionJob::toolProgress);
    // A run that ends for Stop or a failure ends at the first program end;
    // the programs still being terminated may write into the run's folders
    // until their own ends.
    connect(this, &ConversionJob::finished, this, [this] {
        if (!awaitingEnds())
            ledger_.removeFolders();
    });
    connect(&results_, &RipResults::fileNote, this, &ConversionJob::fileNote);
    connect(&results_, &RipResults::done, this, &ConversionJob::finished);
}

ConversionJob::~ConversionJob() = default;

bool ConversionJob::programsRunning() const
{
    if (grab_ && grab_->isRunning())
        return true;
    return std::any_of(encodes_.begin(), encodes_.end(), [](const auto &encode) { return encode->isRunning(); });
}

void ConversionJob::begin(ConversionSettings settings, RunEnvironment &environment)
{
    const OwnGrabCheck ownGrab = [this](const std::string &path) { return ledger_.ownsGrabbedWav(path); };
    RunPlan plan = planRun(settings, environment, ownGrab);
    std::string privateFolder;
    if (plan.foldersUsable && !settings.trackNumbers.empty()) {
        // The grabs go into a folder of this run's own inside the chosen
        // one, so that another program's run there (another user's, another
        // profile's) never meets the grabber's fixed names or this run's WAVs.
        privateFolder = makePrivateFolder(settings.tempDirectory);
        if (privateFolder.empty()) {
            const int error = errno;
            plan.problem =
                QCoreApplication::translate("ConversionJob", "The temporary directory %1 cannot be used: %2.")
                    .arg(report::text(settings.tempDirectory.c_str()), report::text(std::strerror(error)));
        } else {
            ledger_.addFolder(privateFolder);
            settings.grabFolder = privateFolder + "/";
            plan = planRun(settings, environment, ownGrab);
        }
    }
    if (!plan.startable()) {
        showError(plan.problem);
        if (!privateFolder.empty())
            ledger_.removeFolder(privateFolder);
        // Nothing starts; programs of an earlier run keep their state.
        emit finished();
        return;
    }
    settings_ = std::move(settings);
    settings_.encoders = std::max(1, settings_.encoders);
    environment_ = &environment;
    stopRequested_ = false;
    failedEnd_ = false;
    files_ = plan.runFiles();
    trackFileBase_ = plan.firstTrack;
    cover_.reset(settings_.coverArt);
    results_.begin(settings_, files_);
    numbers_.clear();
    skips_.clear();
    for (const PlannedFile &planned : plan.files) {
        numbers_.push_back(planned.number);
        skips_.push_back(planned.skip);
    }
    emit filesListed(files_);
    advance(kStartMarker, 0);
}

void ConversionJob::tell(std::size_t file, FileStep step, int value)
{
    if (file < files_.size())
        emit fileChanged(files_[file], step, value);
}

// The launcher tells of every program it started: the news goes to the
// task whose program it is.
void ConversionJob::toolProgress(AppHandle app, int percent)
{
    if (app == 0)
        return;
    if (grab_ && grab_->app() == app) {
        grab_->programProgress(percent);
        return;
    }
    for (const auto &encode : encodes_) {
        if (encode->app() == app)
            encode->programProgress(percent);
    }
}

// The grabbed WAVs waiting for an encoder when the run stops: nothing
// encodes them now.
void ConversionJob::removeWavsOfStoppedFiles()
{
    for (const Grabbed &grabbed : pendingWavs_) {
        ledger_.removeGrabbedWav(grabbed.wav);
        tell(grabbed.file, FileStep::Stopped, 0);
    }
    pendingWavs_.clear();
}

void ConversionJob::abortRun(const char *executable, int exitCode, AppHandle failed)
{
    // A program that was terminated by Stop ends with 128 + SIGTERM: that is
    // no news of its own.
    if (!stopRequested_) {
        // The failed file ends the run, as a failure: not as a Stop.
        failedEnd_ = true;
        ++failures_;
        // The tool's own words: its console window has closed with it.
        const QByteArray reason = launcher_.lastOutputLine(failed).toUtf8();
        if (reason.isEmpty())
            showError(
                QCoreApplication::translate("ConversionJob", "%1 returned with errorlevel %2, aborting MP3 encoding.")
                    .arg(report::text(executable), QString::number(exitCode)));
        else
            showError(QCoreApplication::translate("ConversionJob",
                                                  "%1 returned with errorlevel %2, aborting MP3 encoding: %3")
                          .arg(report::text(executable), QString::number(exitCode), report::text(reason.constData())));
    }
    if (grab_)
        grab_->terminate();
    for (const auto &encode : encodes_)
        encode->terminate();
    removeWavsOfStoppedFiles();
    stopRequested_ = true;
}

// An encoder that ended well. Its file counts as made once it is there and
// tagged; only then does it get its own name, and only then is its WAV-list
// file taken off the list or its track deselected.
void ConversionJob::encoderEnded(const EncodeTask &encode)
{
    const std::string &written = encode.partial().empty() ? encode.mp3Target() : encode.partial();
    // The grabbed WAV has been read, whatever came of it.
    if (encode.track() != 0)
        ledger_.removeGrabbedWav(encode.input());
    bool made = true;
    TrackRecord record;
    std::string fileName;
    const bool found = encode.track() != 0 && environment_->findTrack(encode.track(), record, fileName);
    // The partial file is made empty before the encoder starts: an encoder
    // that left it empty wrote nothing.
    struct stat info {};
    const bool wrote = ::stat(written.c_str(), &info) == 0 && (encode.partial().empty() || info.st_size > 0);
    if (!wrote) {
        showError(
            QCoreApplication::translate("ConversionJob", "%1 wrote no file %2.")
                .arg(report::text(settings_.encoder.encoderid.c_str()), report::text(encode.mp3Target().c_str())));
        made = false;
    } else if (found && !tagFile(written, record)) {
        made = false; // tagFile said why
    } else if (found && cover_.active()) {
        // The disc's front cover, into the made and tagged file.
        if (const auto format = audioFormatForExtension(encoderOutputExtension(settings_.encoder)))
            cover_.addTo(written, encode.mp3Target(), *format, settings_.id3v2Tag && isMpegAudioFile(written));
    }
    if (made && !encode.partial().empty() && std::rename(encode.partial().c_str(), encode.mp3Target().c_str()) != 0) {
        const int error = errno;
        showError(QCoreApplication::translate("ConversionJob", "Could not rename %1 to %2. errno = %3 (%4)")
                      .arg(report::text(encode.partial().c_str()), report::text(encode.mp3Target().c_str()),
                           QString::number(error), report::text(std::strerror(error))));
        made = false;
    }
    if (!made) {
        ledger_.removePartial(encode.partial());
        tell(encode.file(), FileStep::Failed, 0);
        ++failures_;
        return;
    }
    ledger_.keepPartial(encode.partial());
    if (!encode.listFile().empty() && settings_.removeAfterEncoding)
        environment_->removeWavRecord(encode.listFile());
    if (found && settings_.removeAfterEncoding)
        environment_->deselectTrack(encode.track());
    tell(encode.file(), FileStep::Done, 0);
    // Its ReplayGain values and its verdict, after "done".
    results_.fileMade(encode.file(), encode.mp3Target(), found ? &record : nullptr);
}

// The tags of a track's file, by the encoder's format: the ID3v1 tag
// appended to an MP3 file; Vorbis comments in a FLAC, Ogg Vorbis or Opus
// file, which takes no ID3 tag. False when the file could not be tagged.
bool ConversionJob::tagFile(const std::string &path, const TrackRecord &record) const
{
    auto tagsOf = [&](const TrackRecord &track) { return trackTagsOf(track, settings_.trackTotal); };
    const std::optional<AudioFormat> format = audioFormatForExtension(encoderOutputExtension(settings_.encoder));
    if (!format || *format == AudioFormat::mp3) {
        // The ID3v2 tag at the start, in UTF-8 and uncut, for the players
        // that read no other; the ID3v1 tag appended at the end as ever. An
        // encoder's output that holds no MPEG audio gets the ID3v1 tag only.
        if (format && settings_.id3v2Tag && isMpegAudioFile(path)) {
            const TagWriteResult result = writeTags(path, AudioFormat::mp3, tagsOf(record));
            if (!result.ok) {
                showError(report::text(result.error));
                return false;
            }
        }
        return writeId3Tag(path, record) != 0;
    }
    const TagWriteResult result = writeTags(path, *format, tagsOf(record));
    if (!result.ok)
        showError(report::text(result.error));
    return result.ok;
}

ConversionJob::Event ConversionJob::handleEvent(AppHandle app, int exitCode)
{
    if (app == kStartMarker) {
        // What an earlier run still has running only cleans up at its end.
        for (auto &encode : encodes_) {
            disconnect(encode.get(), nullptr, this, nullptr);
            encode->retire([this](const std::string &mp3) {
                return std::any_of(encodes_.begin(), encodes_.end(),
                                   [&mp3](const auto &e) { return e->mp3Target() == mp3; });
            });
            leftoverEncodes_.push_back(std::move(encode));
        }
        encodes_.clear();
        if (grab_) {
            disconnect(grab_.get(), nullptr, this, nullptr);
            grab_->retire([this](const GrabTask &old) {
                return grab_ && (grab_->target() == old.target() || grab_->grabberFile() == old.grabberFile());
            });
            leftoverGrabs_.push_back(std::move(grab_));
        }
        pendingWavs_.clear();
        nextTrack_ = 0;
        wavCursor_ = 0;
        failures_ = 0;
        return Event::Start;
    }
    if (app == 0)
        return Event::Other;
    // The task's signals, connected when it started, say what its end was.
    event_ = Event::Other;
    if (grab_ && grab_->app() == app) {
        const std::unique_ptr<GrabTask> ended = std::move(grab_);
        ended->programEnded(exitCode, stopRequested_);
        return event_;
    }
    for (std::vector<std::unique_ptr<EncodeTask>> *list : {&encodes_, &leftoverEncodes_}) {
        const auto found = std::find_if(list->begin(), list->end(), [app](const auto &e) { return e->app() == app; });
        if (found != list->end()) {
            const std::unique_ptr<EncodeTask> ended = std::move(*found);
            list->erase(found);
            ended->programEnded(exitCode);
            return event_;
        }
    }
    const auto grab =
        std::find_if(leftoverGrabs_.begin(), leftoverGrabs_.end(), [app](const auto &g) { return g->app() == app; });
    if (grab != leftoverGrabs_.end()) {
        const std::unique_ptr<GrabTask> ended = std::move(*grab);
        leftoverGrabs_.erase(grab);
        ended->programEnded(exitCode, stopRequested_);
    }
    return Event::Other;
}

// A name beside the MP3 file that no file and no other running encode has:
// the final name with ".part", or a short name of its own when that would
// pass the folder's name limit. The file is made here, empty, so that the
// encoder writes into a file of the run's own: never through a link planted
// at that name, never into a file another program made there.
std::string ConversionJob::makePartialFile(const std::string &mp3Target) const
{
    const std::size_t slash = mp3Target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : mp3Target.substr(0, slash + 1);
    const std::string finalName = mp3Target.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::size_t nameMax = fileNameLimitOf(folder.empty() ? std::string(".") : folder);
    for (std::uint32_t serial = 0; serial < 1000; ++serial) {
        // name.part, then name.1.part...; a short name of its own where
        // those do not fit.
        std::string own = finalName + "." + std::to_string(serial) + std::string(kPartialSuffix);
        if (serial == 0)
            own = partialFileName(finalName, nameMax, 0);
        else if (own.size() > nameMax)
            own = partialFileName(finalName, std::min(nameMax, finalName.size() + kPartialSuffix.size() - 1), serial);
        const std::string name = folder + own;
        if (ledger_.holdsPartial(name) || !pathFits(name))
            continue;
        const int handle = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (handle >= 0) {
            ::close(handle);
            return name;
        }
        if (errno != EEXIST && errno != ELOOP)
            break; // the folder takes no file: the encoder tells why
    }
    return std::string(); // then straight to the MP3 file
}

bool ConversionJob::startEncode(const std::string &input, std::size_t file, const std::string &listFile,
                                std::uint32_t track)
{
    EncoderRequest request{};
    request.encoder = settings_.encoder;
    request.inputWavPath = input;
    request.mp3Directory = settings_.mp3Directory;
    request.encoderOptions = settings_.encoderOptions;
    request.bitrate = settings_.bitrate;
    request.highQuality = settings_.highQuality;
    request.lowPriority = settings_.lowPriority;
    // Each encode writes a name of its own until it has ended well, so that a
    // file under its final name is whole and a good file of an earlier run is
    // replaced only by a good one. A DOS encoder keeps its short names, one
    // that names its output itself its own.
    // A WAV-list file's name numbered against a clash is its MP3 file's.
    if (settings_.encoder.encodertype != ProgramType::vdm && settings_.encoder.encoderacceptsoutput == 1) {
        const std::string target = mp3FileNameFor(input, toolcommand::withSlash(settings_.mp3Directory),
                                                  encoderOutputExtension(settings_.encoder));
        const std::string number = track == 0 && file < numbers_.size() ? numbers_[file] : std::string();
        request.mp3FileName = numberedPath(target, number);
        request.partialName = makePartialFile(request.mp3FileName);
    }

    auto task = std::make_unique<EncodeTask>(launcher_, ledger_, file, listFile, track);
    EncodeTask *encode = task.get();
    connect(encode, &EncodeTask::started, this, [this, encode] {
        showStatus(
            QCoreApplication::translate("ConversionJob", "Encoding %1").arg(report::text(encode->input().c_str())));
        tell(encode->file(), FileStep::Encoding, -1);
    });
    connect(encode, &EncodeTask::progress, this,
            [this, encode](int percent) { tell(encode->file(), FileStep::Encoding, percent); });
    connect(encode, &EncodeTask::stopped, this, [this, encode] { tell(encode->file(), FileStep::Stopped, 0); });
    connect(encode, &EncodeTask::failed, this, [this, encode](int exitCode) {
        tell(encode->file(), FileStep::Failed, exitCode);
        abortRun(settings_.encoder.encoderexe.c_str(), exitCode, encode->app());
    });
    connect(encode, &EncodeTask::finished, this, [this, encode] {
        encoderEnded(*encode);
        event_ = Event::EncoderEnded;
    });
    if (toolMissing(settings_.encoder.encoderexe) || !encode->start(request)) {
        if (!request.partialName.empty())
            ::unlink(request.partialName.c_str()); // the empty file made for it
        tell(file, FileStep::Failed, 0);
        return false;
    }
    encodes_.push_back(std::move(task));
    results_.encodeStarted(request, file, track);
    return true;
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
        const std::size_t index = trackFileBase_ + nextTrack_;
        if (found && !record.isData() && !(index < skips_.size() && skips_[index]))
            break;
        // A data track holds nothing a grabber could make a WAV file of; a
        // track whose file is there and kept is skipped without a word.
        if (found && record.isData()) {
            showError(QCoreApplication::translate("ConversionJob", "Track %1 is a data track and is skipped.")
                          .arg(QString::number(unsigned(number))));
        }
        tell(trackFileBase_ + nextTrack_, FileStep::Skipped, 0);
        ++nextTrack_;
    }
    if (nextTrack_ >= settings_.trackNumbers.size())
        return;

    const std::uint32_t trackNumber = settings_.trackNumbers[nextTrack_];
    const std::size_t index = trackFileBase_ + nextTrack_;
    fileName = numberedTrackName(settings_, fileName, index < numbers_.size() ? numbers_[index] : std::string());
    const std::string &folder = settings_.grabFolder.empty() ? settings_.tempDirectory : settings_.grabFolder;
    const std::string target = folder + fileName + ".wav";
    if (!pathFits(target)) {
        showError(QCoreApplication::translate("ConversionJob", "The file name %1 is too long.")
                      .arg(report::text(target.c_str())));
        tell(trackFileBase_ + nextTrack_, FileStep::Skipped, 0);
        ++failures_;
        ++nextTrack_;
        return;
    }
    GrabberRequest request{};
    request.grabber = settings_.grabber;
    request.outputWavPath = target;
    request.grabberOptions = settings_.grabberOptions;
    request.trackNumber = trackNumber;
    request.lowPriority = settings_.superGrab && settings_.lowPriority;
    request.drive = settings_.drive;
    request.readOffset = settings_.readOffset;
    auto task = std::make_unique<GrabTask>(launcher_, trackFileBase_ + nextTrack_, trackNumber);
    GrabTask *grab = task.get();
    connect(grab, &GrabTask::started, this, [this, grab] {
        showStatus(QCoreApplication::translate("ConversionJob", "Grabbing track %1")
                       .arg(QString::number(unsigned(grab->track()))));
        tell(grab->file(), FileStep::Grabbing, -1);
    });
    connect(grab, &GrabTask::progress, this,
            [this, grab](int percent) { tell(grab->file(), FileStep::Grabbing, percent); });
    connect(grab, &GrabTask::stopped, this, [this, grab] { tell(grab->file(), FileStep::Stopped, 0); });
    connect(grab, &GrabTask::failed, this, [this, grab](int exitCode) {
        tell(grab->file(), FileStep::Failed, exitCode);
        results_.grabFailed(grab->file(), launcher_.lastOutputLine(grab->app()));
        abortRun(settings_.grabber.grabberexe.c_str(), exitCode, grab->app());
    });
    connect(grab, &GrabTask::wroteNothing, this, [this, grab](const std::string &wav) {
        showError(QCoreApplication::translate("ConversionJob", "%1 wrote no file %2 for track %3.")
                      .arg(report::text(settings_.grabber.grabberid.c_str()), report::text(wav.c_str()),
                           QString::number(unsigned(grab->track()))));
        tell(grab->file(), FileStep::Failed, 0);
        ++failures_;
        event_ = Event::GrabbedNothing;
    });
    connect(grab, &GrabTask::finished, this, [this, grab](const std::string &wav) {
        ledger_.addGrabbedWav(wav);
        pendingWavs_.push_back({wav, grab->track(), grab->file()});
        tell(grab->file(), FileStep::Waiting, 0);
        event_ = Event::GrabberEnded;
    });
    if (!toolMissing(settings_.grabber.grabberexe) && grab->start(request)) {
        results_.grabStarted(request);
        grab_ = std::move(task);
    } else {
        tell(grab->file(), FileStep::Failed, 0);
        ++failures_;
    }
    ++nextTrack_; // also when the start failed: that track is skipped
}

void ConversionJob::advance(AppHandle app, int exitCode)
{
    if (!environment_)
        return;
    const Event kind = handleEvent(app, exitCode);
    const std::size_t encoders = std::size_t(settings_.encoders);

    // The session windows close with their programs: the status line tells
    // how the run went on and how it ended.
    if (stopRequested_) {
        if (failedEnd_)
            showEndStatus();
        else
            showStatus(QCoreApplication::translate("ConversionJob", "Conversion stopped."));
        endRun(true);
        return;
    }

    // The WAV list first, in list order, as many at once as encoders may
    // run, before any grab. A file that cannot be encoded is skipped.
    if (wavCursor_ < settings_.wavQueue.size() && kind != Event::Other) {
        bool started = true;
        do {
            // A file that cannot be encoded is skipped with its reason.
            const std::string name = settings_.wavQueue[wavCursor_];
            if (wavCursor_ < skips_.size() && skips_[wavCursor_]) {
                // Its MP3 file is there and the user keeps it.
                tell(wavCursor_, FileStep::Skipped, 0);
            } else if (usableWavFile(name)) {
                started = startEncode(name, wavCursor_, name, 0);
            } else {
                tell(wavCursor_, FileStep::Skipped, 0);
                ++failures_;
            }
            if (++wavCursor_ >= settings_.wavQueue.size()) {
                settings_.wavQueue.clear();
                settings_.wavQueue.shrink_to_fit();
                wavCursor_ = 0;
            }
        } while (started && wavCursor_ < settings_.wavQueue.size() && encodes_.size() < encoders);
        if (!started) {
            // An encoder that cannot be started ends the run with its file
            // failed; what else runs is terminated and the run ends with it.
            ++failures_;
            if (encodes_.empty()) {
                showEndStatus();
                endRun(true);
            } else {
                for (const auto &encode : encodes_)
                    encode->terminate();
                stopRequested_ = true;
                failedEnd_ = true;
            }
        }
        // When every file left was skipped, the tracks follow in this step.
        if (!started || !encodes_.empty())
            return;
    }

    // Encode grabbed WAVs, the first grabbed first.
    while (!pendingWavs_.empty() && encodes_.size() < encoders &&
           (kind == Event::GrabberEnded || (pipelined() && (kind == Event::EncoderEnded || kind == Event::Start)))) {
        const Grabbed grabbed = std::move(pendingWavs_.front());
        pendingWavs_.pop_front();
        if (!startEncode(grabbed.wav, grabbed.file, std::string(), grabbed.track))
            ++failures_; // its WAV stays, as a failed encode's does
    }

    // Grab the next track: alternately with the encodes, or beside them
    // while fewer grabbed WAVs wait than encoders may run.
    // A grab that left no file is followed by the next as an encode would be.
    const bool nextGrab =
        pipelined() ? kind != Event::Other && !grab_ && pendingWavs_.size() < encoders
                    : (kind == Event::Start || kind == Event::EncoderEnded || kind == Event::GrabbedNothing) && !grab_;
    if (nextTrack_ < settings_.trackNumbers.size() && nextGrab)
        startNextGrab();

    if (!grab_ && encodes_.empty()) {
        showEndStatus();
        if (failures_ == 0 && settings_.ejectWhenDone && !settings_.trackNumbers.empty())
            environment_->ejectDrive(settings_.drive);
        endRun(false);
    }
}

// The run's end: finished follows once the reads beside the encodes and the
// files beside the rip are done.
void ConversionJob::endRun(bool stopped)
{
    if (results_.busy())
        results_.end(stopped);
    else
        emit finished();
}

void ConversionJob::stop()
{
    stopRequested_ = true;
    results_.stop();
    if (grab_ && !grab_->terminate())
        showError(QCoreApplication::translate("ConversionJob", "Could not kill %1, sorry.")
                      .arg(report::text(settings_.grabber.grabberexe.c_str())));
    for (const auto &encode : encodes_) {
        if (!encode->terminate())
            showError(QCoreApplication::translate("ConversionJob", "Could not kill %1, sorry.")
                          .arg(report::text(settings_.encoder.encoderexe.c_str())));
    }
    removeWavsOfStoppedFiles();
}

void ConversionJob::discardUnfinished()
{
    for (const auto &encode : encodes_) {
        encode->discard();
        tell(encode->file(), FileStep::Stopped, 0);
    }
    for (const auto &encode : leftoverEncodes_)
        encode->discard();
    encodes_.clear();
    leftoverEncodes_.clear();
    for (const auto &grab : leftoverGrabs_)
        grab->discard();
    leftoverGrabs_.clear();
    if (grab_) {
        grab_->discard();
        const std::size_t file = grab_->file();
        grab_.reset();
        tell(file, FileStep::Stopped, 0);
    }
    removeWavsOfStoppedFiles();
}

} // namespace conversion
