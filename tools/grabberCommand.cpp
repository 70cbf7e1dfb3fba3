/*
 * Builds the command line that grabs one CD track, starts it, and afterwards moves the resulting
 * file to the name the caller wanted. The grabber's own file name comes from the entry's mangling
 * pattern, expanded with the track number in the target's directory. Preparing stores both names
 * in the GrabberRun, and finishing renames one to the other, so the same run must be kept from
 * start to finish.
 */
#include "tools/grabberCommand.h"

#include "core/report.h"
#include "tools/toolCommand.h"

#include <QCoreApplication>
#include <cerrno>
#include <climits>
#include <cstdio>

namespace {

constexpr std::size_t kMaxDirectory = 255;
constexpr std::size_t kPrivateFolderName = 16; // "/quendril-XXXXXX"
constexpr std::size_t kMaxName = PATH_MAX - 1;
constexpr int kMaxFieldWidth = 64; // a width or precision beyond this is cut to it
constexpr std::int32_t kGrabberPriorityDelta = 0;

bool isFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a decimal number at text[i], held to kMaxFieldWidth.
int readWidth(std::string_view text, std::size_t &i)
{
    int value = 0;
    // Capping at every digit rather than at the end keeps a long digit string from overflowing the
    // int: "999" goes 9, 64, 64. All digits are still consumed, so parsing resumes after the
    // number.
    for (; i < text.size() && isDigit(text[i]); ++i)
        value = std::min(kMaxFieldWidth, value * 10 + (text[i] - '0'));
    return value;
}

std::string trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

} // namespace

// Expands a printf-like pattern for one track: "track%02d.wav" with track 7 gives "track07.wav",
// and "%%" gives a single "%". Each integer conversion gets the same track number, however many
// the pattern holds.
std::string formatTrackName(std::string_view mangling, std::uint32_t trackNumber)
{
    std::string result;
    std::size_t i = 0;
    while (i < mangling.size()) {
        if (mangling[i] != '%') {
            result += mangling[i++];
            continue;
        }
        const std::size_t start = i++;
        if (i < mangling.size() && mangling[i] == '%') {
            result += '%';
            ++i;
            continue;
        }
        // %[flags][width][.precision][length]conversion, rebuilt from parts
        // that are known to be harmless.
        std::string spec = "%";
        while (i < mangling.size() && isFlag(mangling[i]))
            spec += mangling[i++];
        if (i < mangling.size() && isDigit(mangling[i]))
            spec += std::to_string(readWidth(mangling, i));
        if (i < mangling.size() && mangling[i] == '.') {
            ++i;
            spec += '.' + std::to_string(readWidth(mangling, i));
        }
        // Length modifiers are skipped, not copied: the argument is always passed as a long or
        // unsigned long, and the "l" added below has to match it.
        while (i < mangling.size() && std::string_view("hljztLq").find(mangling[i]) != std::string_view::npos)
            ++i;
        const char conversion = i < mangling.size() ? mangling[i] : '\0';
        if (conversion != '\0' && std::string_view("diuoxX").find(conversion) != std::string_view::npos) {
            ++i;
            spec += 'l';
            spec += (conversion == 'i') ? 'd' : conversion;
            // Width and precision are each at most 64, so the longest result, with its sign or
            // prefix, fits in these 160 bytes.
            char buffer[2 * kMaxFieldWidth + 32];
            if (conversion == 'd' || conversion == 'i')
                std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<long>(trackNumber));
            else
                std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<unsigned long>(trackNumber));
            result += buffer;
        } else {
            // Not an integer conversion: written as it stands.
            if (conversion != '\0')
                ++i;
            // "%s" comes out as "%s", and a lone "%" at the end stays "%"; neither reaches
            // snprintf, which would look for an argument of another type.
            result.append(mangling.substr(start, i - start));
        }
    }
    return result;
}

// Starts nothing and touches no file. Both names are put into run before the length checks, so run
// is filled even when this returns false; launch is set only on success.
bool prepareGrabber(const GrabberRequest &request, GrabberRun &run, LaunchRequest &launch)
{
    const GrabberEntry &grabber = request.grabber;
    const std::string target = request.outputWavPath;
    const std::size_t slash = target.rfind('/');
    // A target without a slash lies in the current directory. For one directly under the root this
    // is empty, and the "/" added next makes the path right again.
    const std::string directory = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    const std::string grabberFile = directory + "/" + formatTrackName(grabber.grabbermangling, request.trackNumber);

    run.target = target;
    run.grabberFile = grabberFile;
    // The run's private folder inside a temporary directory of up to 255
    // bytes: the whole path is what the system must take.
    if (directory.size() > kMaxDirectory + kPrivateFolderName) {
        showError(QCoreApplication::translate("GrabberCommand", "The file name %1 is too long.")
                      .arg(report::text(directory.c_str())));
        return false;
    }
    if (grabberFile.size() > kMaxName) {
        showError(QCoreApplication::translate("GrabberCommand", "The file name %1 is too long.")
                      .arg(report::text(grabberFile.c_str())));
        return false;
    }

    // The drive and the directory are the user's texts: one blank in them
    // must not make two arguments of them.
    std::string parameters;
    // An offset of 0 or an entry without an offset piece writes nothing; otherwise the number
    // follows the piece with no blank between.
    if (request.readOffset != 0 && !grabber.grabberoffset.empty()) {
        parameters += grabber.grabberoffset;
        parameters += std::to_string(request.readOffset);
        parameters += ' ';
    }
    parameters += grabber.grabberbefore;
    parameters += ' ';
    if (grabber.grabbernodrive != 1) {
        parameters += toolcommand::quoteIfNeeded(trimmed(request.drive));
        parameters += ' ';
    }
    parameters += grabber.grabberin;
    parameters += std::to_string(request.trackNumber);
    parameters += ' ';
    if (grabber.grabberacceptsoutput == 1) {
        parameters += grabber.grabberout;
        parameters += toolcommand::quoteIfNeeded(directory + "/Track");
        parameters += ' ';
    }
    parameters += grabber.grabberafter;
    parameters += ' ';
    parameters += request.grabberOptions;
    // The limit covers the whole string, the quoted directory included.
    if (parameters.size() > toolcommand::kMaxParameters) {
        showError(QCoreApplication::translate("GrabberCommand", "The command line for %1 is too long.")
                      .arg(report::text(grabber.grabberexe.c_str())));
        return false;
    }

    launch = toolcommand::makeLaunchRequest(grabber.grabberexe, parameters, request.lowPriority, kGrabberPriorityDelta);
    return true;
}

// Returns 0 when preparing refuses. No file has been renamed by then, so a failed start leaves
// nothing to undo.
AppHandle startGrabber(Launcher &launcher, const GrabberRequest &request, GrabberRun &run)
{
    LaunchRequest launch;
    if (!prepareGrabber(request, run, launch))
        return 0;
    return toolcommand::launch(launcher, request.grabber.grabbertype, launch);
}

// Returns 1 when the grabbed file now bears the target name. If the grabber wrote under another
// name, the rename fails, 0 is returned without a message and an existing target stays as it was.
// Either way run is emptied, so its names must be read before this call.
int finishGrab(GrabberRun &run)
{
    // A stale WAV file of an earlier run under the target is replaced, so the
    // file encoded next is the one just grabbed.
    const int result = std::rename(run.grabberFile.c_str(), run.target.c_str()) == 0 ? 1 : 0;
    run = GrabberRun();
    return result;
}
