#include "tools/encoderCommand.h"

#include "core/report.h"
#include "tools/shortNames.h"
#include "tools/toolCommand.h"
#include "wav/wavHeader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr std::size_t kMaxName = PATH_MAX - 1;
constexpr std::size_t kMaxDirectory = 255; // without its "/"
constexpr std::int32_t kEncoderPriorityDelta = 1;

std::string absolutePath(const std::string &path)
{
    return QDir::cleanPath(QFileInfo(QString::fromStdString(path)).absoluteFilePath()).toStdString();
}

bool sameFile(const std::string &a, const std::string &b)
{
    if (absolutePath(a) == absolutePath(b))
        return true;
    struct stat infoA {
    }, infoB{};
    return stat(a.c_str(), &infoA) == 0 && stat(b.c_str(), &infoB) == 0 && infoA.st_dev == infoB.st_dev &&
           infoA.st_ino == infoB.st_ino;
}

// The bitrate as written: per channel when the entry asks for it and the
// WAV header can be read, then times the entry's multiplier.
std::int64_t bitrateValue(const EncoderEntry &encoder, std::int32_t bitrate, const std::string &wavPath)
{
    if (encoder.encoderbrpc == 1) {
        WavHeader header;
        const int handle = openWavFile(wavPath, header);
        if (handle > 0) {
            if (header.channels != 0)
                bitrate = static_cast<std::int32_t>(bitrate / static_cast<std::int64_t>(header.channels));
            closeWavFile(handle);
        }
    }
    return static_cast<std::int64_t>(bitrate) * encoder.encoderbrmath;
}

struct ShortNames {
    std::string mp3;
    std::string wav;
};

// The short names of a vdm encode, none of them the name of another file:
// the WAV file must not be moved onto anything, and the encoder must not
// write over anything but its own output. False (reported) when no free
// name is left.
bool chooseShortNames(const std::string &wavPath, const std::string &mp3Path, ShortNames &names)
{
    const std::string wavLong = absolutePath(wavPath);
    const std::string mp3Long = absolutePath(mp3Path);
    const std::string wavShort = shortnames::shortPath(wavPath).path;
    const std::string mp3Short = shortnames::shortPath(mp3Path).path;

    names.wav = wavShort == wavLong ? wavLong : shortnames::freeShortPath(wavShort, {mp3Long});
    if (names.wav.empty()) {
        showError(QCoreApplication::translate("EncoderCommand", "No free short name for %1.")
                      .arg(report::text(wavPath.c_str())));
        return false;
    }
    names.mp3 = mp3Short == mp3Long && mp3Long != names.wav ? mp3Long
                                                            : shortnames::freeShortPath(mp3Short, {names.wav, wavLong});
    if (names.mp3.empty()) {
        showError(QCoreApplication::translate("EncoderCommand", "No free short name for %1.")
                      .arg(report::text(mp3Path.c_str())));
        return false;
    }
    return true;
}

// A name as the tool's argument: a relative one that begins with "-" (a
// WAV or track file name such as "-V0.wav" in the current directory) would
// be read as an option, so it gets "./" before it.
std::string nameArgument(const std::string &name)
{
    return quoteArgument(name.starts_with('-') ? "./" + name : name);
}

} // namespace

std::string mp3FileNameFor(std::string_view wavPath, std::string_view mp3Directory, std::string_view extension)
{
    const std::size_t slash = wavPath.rfind('/');
    std::string_view fileName = slash == std::string_view::npos ? wavPath : wavPath.substr(slash + 1);
    if (const std::size_t dot = fileName.rfind('.'); dot != std::string_view::npos)
        fileName = fileName.substr(0, dot);
    std::string name(mp3Directory);
    name += fileName;
    name += '.';
    name += extension;
    return name;
}

bool prepareEncoder(const EncoderRequest &request, EncoderRun &run, LaunchRequest &launch)
{
    run = EncoderRun();
    const EncoderEntry &encoder = request.encoder;
    const std::string wavPath = request.inputWavPath;
    const std::string mp3Directory = toolcommand::withSlash(request.mp3Directory);
    if (mp3Directory.size() > kMaxDirectory + 1) {
        showError(QCoreApplication::translate("EncoderCommand", "The MP3 directory %1 is too long.")
                      .arg(report::text(request.mp3Directory.c_str())));
        return false;
    }
    const std::string mp3Path = request.mp3FileName.empty() || request.partialName.empty()
                                    ? mp3FileNameFor(wavPath, mp3Directory, encoderOutputExtension(encoder))
                                    : request.mp3FileName;
    if (mp3Path.size() > kMaxName) {
        showError(QCoreApplication::translate("EncoderCommand", "The file name %1 is too long.")
                      .arg(report::text(mp3Path.c_str())));
        return false;
    }
    run.mp3FileName = mp3Path;

    // A WAV file whose name ends in .mp3, encoded into its own directory.
    if (sameFile(wavPath, mp3Path)) {
        showError(QCoreApplication::translate("EncoderCommand", "The MP3 file %1 would overwrite its WAV file.")
                      .arg(report::text(mp3Path.c_str())));
        return false;
    }

    std::string inputName = wavPath;
    std::string outputName = request.partialName.empty() ? mp3Path : request.partialName;
    bool renameWav = false;
    if (encoder.encodertype == ProgramType::vdm &&
        (shortnames::shortPath(wavPath).differs || shortnames::shortPath(mp3Path).differs)) {
        ShortNames names;
        if (!chooseShortNames(wavPath, mp3Path, names))
            return false;
        run.renamePairs.push_back({names.mp3, mp3Path});
        run.renamePairs.push_back({names.wav, wavPath});
        renameWav = names.wav != absolutePath(wavPath);
        inputName = names.wav;
        outputName = names.mp3;
    }

    std::string parameters;
    parameters += encoder.encoderbefore;
    parameters += ' ';
    parameters += encoder.encoderin;
    parameters += nameArgument(inputName);
    parameters += ' ';
    if (encoder.encoderacceptsoutput == 1) {
        parameters += encoder.encoderout;
        parameters += nameArgument(outputName);
        parameters += ' ';
    }
    if (request.bitrate != 0) {
        // The WAV file still has its long name here; it is the same file.
        parameters += encoder.encoderbitrate;
        parameters += std::to_string(bitrateValue(encoder, request.bitrate, wavPath));
        parameters += ' ';
    }
    parameters += request.highQuality ? encoder.encoderhq : encoder.encoderlq;
    parameters += ' ';
    parameters += encoder.encoderafter;
    parameters += ' ';
    parameters += request.encoderOptions;
    // The file names may take what the system allows; the rest of the
    // string holds up to 1023 bytes.
    const std::size_t names =
        nameArgument(inputName).size() + (encoder.encoderacceptsoutput == 1 ? nameArgument(outputName).size() : 0);
    if (parameters.size() - names > toolcommand::kMaxParameters) {
        showError(QCoreApplication::translate("EncoderCommand", "The command line for %1 is too long.")
                      .arg(report::text(encoder.encoderexe.c_str())));
        run.renamePairs.clear();
        return false;
    }

    if (renameWav && !shortnames::renameNoReplace(wavPath, inputName)) {
        showError(QCoreApplication::translate("EncoderCommand", "Could not rename %1 to %2. errno = %3 (%4)")
                      .arg(report::text(wavPath.c_str()), report::text(inputName.c_str()), QString::number(errno),
                           report::text(std::strerror(errno))));
        run.renamePairs.clear();
        return false;
    }

    launch = toolcommand::makeLaunchRequest(encoder.encoderexe, parameters, request.lowPriority, kEncoderPriorityDelta);
    return true;
}

AppHandle startEncoder(Launcher &launcher, const EncoderRequest &request, EncoderRun &run)
{
    LaunchRequest launch;
    if (!prepareEncoder(request, run, launch))
        return 0;
    const AppHandle app = toolcommand::launch(launcher, request.encoder.encodertype, launch);
    if (app == 0 && !run.renamePairs.empty()) {
        // Nothing runs: the WAV file gets its long name back at once.
        const RenamePair &wav = run.renamePairs[1];
        if (std::rename(wav.shortName.c_str(), wav.longName.c_str()) != 0) {
            const int error = errno;
            showError(QCoreApplication::translate("EncoderCommand", "Could not rename %1 to %2. errno = %3 (%4)")
                          .arg(report::text(wav.shortName.c_str()), report::text(wav.longName.c_str()),
                               QString::number(error), report::text(std::strerror(error))));
        }
        run.renamePairs.clear();
    }
    return app;
}

int finishEncode(EncoderRun &run)
{
    int result = 1;
    for (std::size_t i = 0; i < run.renamePairs.size(); ++i) {
        const RenamePair &pair = run.renamePairs[i];
        if (std::rename(pair.shortName.c_str(), pair.longName.c_str()) == 0)
            continue;
        result = 0;
        // An encoder that failed leaves no MP3 file to rename; that is its
        // own error. The WAV file is the user's and must be found again.
        const bool wavPair = i == 1;
        const int error = errno;
        if (wavPair || error != ENOENT)
            showError(QCoreApplication::translate("EncoderCommand", "Could not rename %1 to %2. errno = %3 (%4)")
                          .arg(report::text(pair.shortName.c_str()), report::text(pair.longName.c_str()),
                               QString::number(error), report::text(std::strerror(error))));
    }
    run = EncoderRun();
    return result;
}
