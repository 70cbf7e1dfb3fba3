#include "run/runPlan.h"

#include "cd/fileNames.h"
#include "cd/trackRecord.h"
#include "core/report.h"
#include "run/runLedger.h"
#include "tools/encoderCommand.h"
#include "tools/grabberCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace conversion {

namespace {

// Directory and option texts the tools are given hold up to 255 bytes.
constexpr std::size_t kFieldMax = 255;

QString tr(const char *text)
{
    return QCoreApplication::translate("ConversionJob", text);
}

// A directory "/"-ended by the snapshot: its text before that "/".
std::size_t directoryLength(std::string_view directory)
{
    return directory.ends_with('/') ? directory.size() - 1 : directory.size();
}

// The first text the run needs that is too long to pass on whole.
QString textProblem(const ConversionSettings &settings, bool encodes, bool grabs)
{
    if (encodes && directoryLength(settings.mp3Directory) > kFieldMax)
        return tr("The MP3 directory %1 is too long.").arg(report::text(settings.mp3Directory.c_str()));
    if (encodes && settings.encoderOptions.size() > kFieldMax)
        return tr("The encoder options %1 are too long.").arg(report::text(settings.encoderOptions.c_str()));
    if (grabs && directoryLength(settings.tempDirectory) > kFieldMax)
        return tr("The temporary directory %1 is too long.").arg(report::text(settings.tempDirectory.c_str()));
    if (grabs && settings.grabberOptions.size() > kFieldMax)
        return tr("The grabber options %1 are too long.").arg(report::text(settings.grabberOptions.c_str()));
    return {};
}

// errno of a directory the tools cannot write their files into, or 0.
int directoryError(const std::string &directory)
{
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    return ::access(directory.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

// A named directory the run would write into and cannot: every tool would
// fail on it, with only an exit code to show for it. An empty field is the
// current directory.
QString directoryProblem(const ConversionSettings &settings, bool encodes, bool grabs)
{
    if (encodes && !settings.mp3Directory.empty()) {
        if (const int error = directoryError(settings.mp3Directory))
            return tr("The MP3 directory %1 cannot be used: %2.")
                .arg(report::text(settings.mp3Directory.c_str()), report::text(std::strerror(error)));
    }
    if (grabs && !settings.tempDirectory.empty()) {
        if (const int error = directoryError(settings.tempDirectory))
            return tr("The temporary directory %1 cannot be used: %2.")
                .arg(report::text(settings.tempDirectory.c_str()), report::text(std::strerror(error)));
    }
    return {};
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

// True when the encoder is told the name of its output file, so that a
// WAV-list file's MP3 may get a number; a track's number is in its WAV's
// name and reaches every encoder.
bool namesItsOutput(const ConversionSettings &settings)
{
    return settings.encoder.encodertype != ProgramType::vdm && settings.encoder.encoderacceptsoutput == 1;
}

// The folder part of a path, "." for none.
std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The names of the run's outputs as their folders' file systems compare
// them; a folder is looked at once.
class NameKeys {
public:
    std::string operator()(const std::string &path)
    {
        const std::string folder = folderOf(path);
        auto found = folds_.find(folder);
        if (found == folds_.end())
            found = folds_.emplace(folder, foldsCase(folder)).first;
        return comparedName(path, found->second);
    }

private:
    std::map<std::string, bool> folds_;
};

// Two files of the run written to one name would leave only the last of
// them, and a grab into a file of the WAV list would overwrite the user's
// file. The first clash; clash tells whether it is one of two outputs.
QString nameProblem(const RunPlan &plan, const ConversionSettings &settings, NameKeys &keyOf, bool &clash)
{
    std::map<std::string, const PlannedFile *> mp3s;
    std::map<std::string, std::string> listFiles; // resolved path -> the listed path
    clash = false;
    for (const PlannedFile &planned : plan.files) {
        if (planned.wav.empty())
            continue;
        const std::uint32_t track = planned.file.track;
        if (track == 0) {
            listFiles.emplace(resolvedPath(planned.wav), planned.wav);
        } else if (const auto listed = listFiles.find(resolvedPath(planned.wav)); listed != listFiles.end()) {
            return tr("Track %1 would be grabbed into %2, a file of the WAV list; change the file name format.")
                .arg(QString::number(unsigned(track)), report::text(listed->second.c_str()));
        }
        const auto [found, added] = mp3s.emplace(keyOf(planned.mp3), &planned);
        if (added)
            continue;
        clash = track != 0 || namesItsOutput(settings);
        const PlannedFile &first = *found->second;
        const QString mp3 = report::text(planned.mp3.c_str());
        if (track == 0)
            return tr("%1 and %2 would both be written to %3.")
                .arg(report::text(first.wav.c_str()), report::text(planned.wav.c_str()), mp3);
        if (first.file.track != 0)
            return tr("Tracks %1 and %2 would both be written to %3; change the file name format.")
                .arg(QString::number(unsigned(first.file.track)), QString::number(unsigned(track)), mp3);
        return tr("%1 and track %2 would both be written to %3.")
            .arg(report::text(first.wav.c_str()), QString::number(unsigned(track)), mp3);
    }
    return {};
}

// The names of a planned file with number added.
void nameFile(PlannedFile &planned, const ConversionSettings &settings, const std::string &fileName,
              const std::string &number)
{
    const std::string_view extension = encoderOutputExtension(settings.encoder);
    if (planned.file.track == 0 && !number.empty() && !namesItsOutput(settings))
        return; // its name cannot be changed: the clash stays
    planned.number = number;
    if (planned.file.track == 0) {
        planned.mp3 = numberedPath(mp3FileNameFor(planned.wav, settings.mp3Directory, extension), number);
        return;
    }
    const std::string &grabFolder = settings.grabFolder.empty() ? settings.tempDirectory : settings.grabFolder;
    planned.wav = grabFolder + numberedTrackName(settings, fileName, number) + ".wav";
    planned.mp3 = mp3FileNameFor(planned.wav, settings.mp3Directory, extension);
}

// Every output written to a name an earlier one of the run has gets the
// first number (2, 3, ...) that makes it a name of its own.
void numberClashes(RunPlan &plan, const ConversionSettings &settings, const std::vector<std::string> &fileNames,
                   NameKeys &keyOf)
{
    std::set<std::string> taken;
    for (PlannedFile &planned : plan.files) {
        if (planned.wav.empty())
            continue;
        if (taken.insert(keyOf(planned.mp3)).second)
            continue;
        if (planned.file.track == 0 && !namesItsOutput(settings))
            continue;
        const std::string &fileName = fileNames[planned.file.index];
        for (int n = 2; n < 10000; ++n) {
            nameFile(planned, settings, fileName, " (" + std::to_string(n) + ")");
            if (taken.insert(keyOf(planned.mp3)).second)
                break;
        }
    }
}

// A file at a track's grab target, or at the name the grabber itself writes
// before its file is moved there, would be overwritten by the grab and then
// deleted with the grabbed WAV. Only a WAV that the run's job grabbed there
// itself may be in the way.
QString grabTargetProblem(const RunPlan &plan, const OwnGrabCheck &ownGrab)
{
    for (const PlannedFile &planned : plan.files) {
        if (planned.file.track == 0 || planned.wav.empty())
            continue;
        for (const std::string *name : {&planned.wav, &planned.grabberFile}) {
            if (name->empty() || !stateOf(*name).exists || (ownGrab && ownGrab(*name)))
                continue;
            return tr("Track %1 would be grabbed into %2, which already exists; move it or choose another "
                      "temporary directory.")
                .arg(QString::number(unsigned(planned.file.track)), report::text(name->c_str()));
        }
    }
    return {};
}

} // namespace

std::vector<RunFile> RunPlan::runFiles() const
{
    std::vector<RunFile> list;
    list.reserve(files.size());
    for (const PlannedFile &planned : files)
        list.push_back(planned.file);
    return list;
}

bool foldsCase(const std::string &folder)
{
    constexpr decltype(statfs::f_type) kMsdosMagic = 0x4d44;
    constexpr decltype(statfs::f_type) kExfatMagic = 0x2011BAB0;
    const std::string dir = folder.empty() ? std::string(".") : folder;
    struct statfs system {};
    if (::statfs(dir.c_str(), &system) == 0 && (system.f_type == kMsdosMagic || system.f_type == kExfatMagic))
        return true;
    // Other file systems may fold case too (ext4's casefold folders, a
    // mounted share): a file made here is looked for by its other-case name.
    const std::string base = dir.ends_with('/') ? dir : dir + "/";
    for (int serial = 0; serial < 16; ++serial) {
        const std::string lower = ".quendril-case-" + std::to_string(::getpid()) + "-" + std::to_string(serial);
        std::string upper = lower;
        for (char &c : upper)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        const int handle = ::open((base + lower).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (handle < 0) {
            if (errno == EEXIST)
                continue;
            return false; // a folder the run cannot write into tells nothing
        }
        ::close(handle);
        struct stat made {
        }, other{};
        const bool folds = ::lstat((base + lower).c_str(), &made) == 0 &&
                           ::lstat((base + upper).c_str(), &other) == 0 && made.st_dev == other.st_dev &&
                           made.st_ino == other.st_ino;
        ::unlink((base + lower).c_str());
        return folds;
    }
    return false;
}

std::string comparedName(const std::string &path, bool folds)
{
    if (!folds)
        return path;
    return QString::fromUtf8(path.data(), qsizetype(path.size())).toCaseFolded().toUtf8().toStdString();
}

std::string numberedPath(const std::string &path, const std::string &number)
{
    if (number.empty())
        return path;
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + number;
    return path.substr(0, dot) + number + path.substr(dot);
}

std::string numberedTrackName(const ConversionSettings &settings, const std::string &fileName,
                              const std::string &number)
{
    std::string base = fittedTrackName(settings, fileName);
    if (number.empty())
        return base;
    // The number stays whole: the name before it gives way.
    for (;;) {
        const std::string name = base + number;
        if (base.empty() || fittedTrackName(settings, name) == name)
            return name;
        std::size_t cut = base.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
}

std::string fittedTrackName(const ConversionSettings &settings, const std::string &fileName)
{
    std::optional<std::string> fitted =
        fitTrackFileName(fileName, "wav", settings.tempDirectory, fileNameLimitOf(settings.tempDirectory));
    if (fitted)
        fitted = fitTrackFileName(*fitted, encoderOutputExtension(settings.encoder), settings.mp3Directory,
                                  fileNameLimitOf(settings.mp3Directory));
    return fitted.value_or(fileName);
}

RunPlan planRun(const ConversionSettings &settings, RunEnvironment &environment, const OwnGrabCheck &ownGrab)
{
    RunPlan plan;
    const std::string mp3Directory(settings.mp3Directory);
    const std::string tempDirectory(settings.grabFolder.empty() ? settings.tempDirectory : settings.grabFolder);
    const std::string_view extension = encoderOutputExtension(settings.encoder);
    std::vector<std::string> fileNames; // a track's name as the list gives it, by file index
    for (const std::string &path : settings.wavQueue) {
        PlannedFile planned;
        struct stat info {};
        const std::uint64_t bytes = ::stat(path.c_str(), &info) == 0 ? std::uint64_t(info.st_size) : 0;
        planned.file = {plan.files.size(), 0, path, bytes, 1};
        planned.wav = path;
        planned.mp3 = mp3FileNameFor(path, mp3Directory, extension);
        plan.files.push_back(std::move(planned));
        fileNames.emplace_back();
    }
    plan.firstTrack = plan.files.size();
    for (const std::uint32_t number : settings.trackNumbers) {
        PlannedFile planned;
        TrackRecord record;
        std::string fileName;
        planned.inList = environment.findTrack(number, record, fileName);
        planned.dataTrack = planned.inList && record.isData();
        planned.file = {plan.files.size(), number, std::string(), planned.inList ? record.size : 0, 2};
        if (planned.inList && !planned.dataTrack) {
            nameFile(planned, settings, fileName, std::string());
            const std::string grabberName = formatTrackName(settings.grabber.grabbermangling, number);
            if (!grabberName.empty())
                planned.grabberFile = (tempDirectory.empty() ? std::string("./") : tempDirectory) + grabberName;
        }
        plan.files.push_back(std::move(planned));
        fileNames.push_back(std::move(fileName));
    }

    NameKeys keyOf;
    const bool encodes = !settings.wavQueue.empty() || !settings.trackNumbers.empty();
    const bool grabs = !settings.trackNumbers.empty();
    plan.problem = textProblem(settings, encodes, grabs);
    if (plan.problem.isEmpty())
        plan.problem = directoryProblem(settings, encodes, grabs);
    plan.foldersUsable = plan.problem.isEmpty();
    if (plan.problem.isEmpty() && settings.numberClashes)
        numberClashes(plan, settings, fileNames, keyOf);
    if (plan.problem.isEmpty())
        plan.problem = nameProblem(plan, settings, keyOf, plan.clash);
    if (plan.problem.isEmpty())
        plan.problem = grabTargetProblem(plan, ownGrab);
    for (const std::size_t skipped : settings.skipFiles) {
        if (skipped < plan.files.size())
            plan.files[skipped].skip = true;
    }
    for (const PlannedFile &planned : plan.files) {
        if (!planned.mp3.empty() && stateOf(planned.mp3).exists)
            plan.existing.push_back(planned.file.index);
    }
    return plan;
}

} // namespace conversion
