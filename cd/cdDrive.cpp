#include "cd/cdDrive.h"

#include "cd/cdioLog.h"
#include "cd/cueSheet.h"
#include "core/report.h"

#include <cdio/cdio.h>
// After cdio.h, which it needs.
#include <QCoreApplication>
#include <cdio/audio.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

// libcdio answers a drive operation with a driver_return_code_t, negative on
// failure; the error line shows its magnitude (0x2: the drive or image cannot
// do it). Queries that give no code (track numbers, addresses) fail with 0x1.

namespace {

constexpr std::uint32_t kBytesPerFrame = 2352;
constexpr std::uint8_t kDataControl = 0x40;
constexpr std::uint8_t kFourChannelControl = 0x80;

// Each code is followed by the drive or image that failed, the system's own
// words for it and what to do.
void reportOpenFailure(int code, const std::string &deviceName)
{
    if (deviceName.empty()) {
        showError(QCoreApplication::translate(
                      "CdDrive",
                      "CD-ROM open failed with return code %1 (no drive chosen). Choose a drive or a disc image "
                      "(.cue, .toc, .nrg).")
                      .arg(QString::number(code)));
        return;
    }
    showError(QCoreApplication::translate(
                  "CdDrive",
                  "CD-ROM open failed with return code %1 (%2: %3). Choose a drive or a disc image (.cue, .toc, .nrg).")
                  .arg(QString::number(code), report::text(deviceName.c_str()), report::text(std::strerror(code))));
}

// A cue sheet's data file that is not there is named with the system's words.
void reportMissingDataFile(int code, const std::string &dataFile)
{
    showError(QCoreApplication::translate("CdDrive", "CD-ROM open failed with return code %1 (%2: %3)")
                  .arg(QString::number(code), QString::fromStdString(dataFile), report::text(std::strerror(code))));
}

void reportControlFailure(driver_return_code_t driverCode)
{
    showError(QCoreApplication::translate("CdDrive", "CD-ROM control failed with return code 0x%1 (%2)")
                  .arg(QString::number(unsigned(driverCode < 0 ? -driverCode : driverCode), 16),
                       report::text(cdio_driver_errmsg(driverCode))));
}

driver_return_code_t stopCode(const DiscToc &toc);

// What the track information control of a drive gives: the start and the
// control byte.
struct TrackInformation {
    RedBookAddress start;
    std::uint8_t control = 0;
};

RedBookAddress addressOfLba(lba_t lba)
{
    RedBookAddress address;
    address.frame = std::uint8_t(lba % CDIO_CD_FRAMES_PER_SEC);
    address.second = std::uint8_t(lba / CDIO_CD_FRAMES_PER_SEC % 60);
    address.minute = std::uint8_t(lba / (CDIO_CD_FRAMES_PER_SEC * 60));
    return address;
}

lba_t lbaOfAddress(const RedBookAddress &address)
{
    return lba_t(address.frames()) + CDIO_PREGAP_SECTORS;
}

CdIo_t *openHandle(const DiscToc &toc)
{
    return toc.openFlag ? toc.deviceHandle : nullptr;
}

bool queryTrack(const DiscToc &toc, std::uint8_t track, TrackInformation &information)
{
    CdIo_t *cdio = openHandle(toc);
    if (!cdio) {
        reportControlFailure(DRIVER_OP_UNINIT);
        return false;
    }
    const lba_t lba = cdio_get_track_lba(cdio, track);
    const track_format_t format = cdio_get_track_format(cdio, track);
    if (lba == CDIO_INVALID_LBA || format == TRACK_FORMAT_ERROR) {
        reportControlFailure(DRIVER_OP_ERROR);
        return false;
    }
    information.start = addressOfLba(lba);
    information.control = 0;
    if (format != TRACK_FORMAT_AUDIO)
        information.control |= kDataControl;
    else if (cdio_get_track_channels(cdio, track) == 4)
        information.control |= kFourChannelControl;
    return true;
}

void releaseHandle(DiscToc &toc)
{
    if (toc.deviceHandle)
        cdio_destroy(toc.deviceHandle);
    toc.deviceHandle = nullptr;
    toc.openFlag = 0;
    removeImageLinks(toc.imageLinks);
}

bool sameFile(const std::string &one, const std::string &other)
{
    struct stat first {};
    struct stat second {};
    return ::stat(one.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// libcdio's cue driver reads "<sheet>.bin". For a sheet naming another file,
// a private folder holds "disc.cue", a copy of the sheet, and "disc.bin", a
// link to the file it names; the driver opens those. Returns the folder, or empty
// with errno set.
std::string linkCueImage(const std::string &sheet, const std::string &dataFile)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path temp = fs::temp_directory_path(error);
    if (error)
        temp = "/tmp";
    std::string folder = (temp / "quendril-cue-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return {};
    // A copy of the sheet, not a link: cd-paranoia follows a link to the
    // sheet's own name and so to "<sheet>.bin" again.
    fs::copy_file(sheet, fs::path(folder) / "disc.cue", error);
    if (!error)
        fs::create_symlink(fs::absolute(dataFile, error), fs::path(folder) / "disc.bin", error);
    if (error) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        errno = error.value();
        return {};
    }
    return folder;
}

// A text libcdio handed over (it frees with free), taken when it is exactly
// length characters that all pass the test, else empty.
template <typename Accept> std::string codeOf(char *given, std::size_t length, Accept accept)
{
    std::string code;
    if (given) {
        const std::string text(given, ::strnlen(given, length + 1));
        if (text.size() == length && std::all_of(text.begin(), text.end(), accept))
            code = text;
        cdio_free(given);
    }
    return code;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// An ISRC: country and registrant (five letters or digits), year and number
// (seven digits); letters as the drive gives them in capitals.
std::string isrcOf(char *given)
{
    std::string code = codeOf(given, CDIO_ISRC_SIZE, [](char c) { return isDigit(c) || (c >= 'A' && c <= 'Z'); });
    if (!std::all_of(code.begin() + std::min<std::ptrdiff_t>(5, std::ptrdiff_t(code.size())), code.end(), isDigit))
        code.clear();
    return code;
}

} // namespace

void clearDiscToc(DiscToc &toc)
{
    // Zeroing an open toc would lose its handle; let it go quietly first.
    releaseHandle(toc);
    toc.firstTrack = 0;
    toc.lastTrack = 0;
    toc.leadOut = {};
    toc.trackTable = {};
    toc.catalogue.clear();
}

bool openDrive(DiscToc &toc, const std::string &deviceName)
{
    installCdioLogHandler();
    // Only an existing drive or image is opened: libcdio would take an empty
    // name for "the default drive".
    struct stat status {};
    if (deviceName.empty() || ::stat(deviceName.c_str(), &status) != 0) {
        reportOpenFailure(deviceName.empty() ? ENOENT : errno, deviceName);
        return false;
    }
    // A cue sheet is read from the data file its FILE line names.
    std::string opened = deviceName;
    std::string links;
    const std::string dataFile = isCueSheetName(deviceName) ? cueSheetDataFile(deviceName) : std::string();
    if (!dataFile.empty()) {
        if (::stat(dataFile.c_str(), &status) != 0) {
            reportMissingDataFile(errno, dataFile);
            return false;
        }
        if (!sameFile(dataFile, cueDriverDataFile(deviceName))) {
            links = linkCueImage(deviceName, dataFile);
            if (links.empty()) {
                reportOpenFailure(errno, deviceName);
                return false;
            }
            opened = links + "/disc.cue";
        }
    }
    errno = 0;
    CdIo_t *cdio = cdio_open(opened.c_str(), DRIVER_UNKNOWN);
    if (!cdio) {
        const int code = errno;
        removeImageLinks(links);
        // A file that no driver takes for a disc image leaves no errno.
        reportOpenFailure(code ? code : EMEDIUMTYPE, deviceName);
        return false;
    }
    releaseHandle(toc);
    toc.deviceHandle = cdio;
    toc.imageLinks = links;
    toc.openFlag = 1;
    return true;
}

bool readDiskInfo(DiscToc &toc)
{
    CdIo_t *cdio = openHandle(toc);
    if (!cdio) {
        reportControlFailure(DRIVER_OP_UNINIT);
        return false;
    }
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    const lba_t leadOut = cdio_get_track_lba(cdio, CDIO_CDROM_LEADOUT_TRACK);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || leadOut == CDIO_INVALID_LBA) {
        reportControlFailure(DRIVER_OP_ERROR);
        return false;
    }
    toc.firstTrack = first;
    toc.lastTrack = std::uint8_t(first + count - 1);
    toc.leadOut = addressOfLba(leadOut);
    return true;
}

bool readTrackInfo(DiscToc &toc, std::uint8_t track, TocEntry &entry)
{
    TrackInformation information;
    if (!queryTrack(toc, track, information))
        return false;

    RedBookAddress end = toc.leadOut;
    const std::uint8_t next = std::uint8_t(track + 1);
    if (next <= toc.lastTrack) {
        TrackInformation following;
        if (!queryTrack(toc, next, following))
            return false;
        end = following.start;
    }

    const std::uint32_t frames = std::uint32_t(end.frames()) - std::uint32_t(information.start.frames());
    entry.start = information.start;
    entry.end = end;
    entry.length = {};
    entry.length.frame = std::uint8_t(frames % 75);
    entry.length.second = std::uint8_t(frames / 75 % 60);
    entry.length.minute = std::uint8_t(frames / 4500);
    entry.size = frames * kBytesPerFrame;
    entry.dataFlag = (information.control & kDataControl) ? 1 : 0;
    entry.channels = (information.control & kFourChannelControl) ? 4 : 2;
    entry.trackNumber = track;
    return true;
}

bool readAllTracks(DiscToc &toc)
{
    toc.trackTable.assign(std::size_t(toc.trackCount()), TocEntry{});
    for (int track = toc.firstTrack; track < toc.firstTrack + toc.trackCount(); ++track) {
        if (!readTrackInfo(toc, std::uint8_t(track), toc.trackTable[std::size_t(track - toc.firstTrack)]))
            return false;
    }
    return true;
}

void readDiscCodes(DiscToc &toc)
{
    CdIo_t *cdio = openHandle(toc);
    toc.catalogue.clear();
    if (!cdio)
        return;
    // A drive without a catalogue number in the Q subchannel answers with
    // zeros.
    toc.catalogue = codeOf(cdio_get_mcn(cdio), CDIO_MCN_SIZE, isDigit);
    if (std::all_of(toc.catalogue.begin(), toc.catalogue.end(), [](char c) { return c == '0'; }))
        toc.catalogue.clear();
    for (TocEntry &entry : toc.trackTable) {
        entry.isrc.clear();
        if (!entry.isData())
            entry.isrc = isrcOf(cdio_get_track_isrc(cdio, track_t(entry.trackNumber)));
    }
}

bool playTrack(DiscToc &toc, std::uint8_t track)
{
    TocEntry entry;
    if (!readTrackInfo(toc, track, entry))
        return false;
    msf_t start;
    msf_t end;
    cdio_lba_to_msf(lbaOfAddress(entry.start), &start);
    cdio_lba_to_msf(lbaOfAddress(entry.end), &end);
    const driver_return_code_t result = cdio_audio_play_msf(toc.deviceHandle, &start, &end);
    if (result != DRIVER_OP_SUCCESS) {
        reportControlFailure(result);
        return false;
    }
    return true;
}

namespace {

driver_return_code_t stopCode(const DiscToc &toc)
{
    CdIo_t *cdio = openHandle(toc);
    return cdio ? cdio_audio_stop(cdio) : DRIVER_OP_UNINIT;
}

} // namespace

bool stopAudio(DiscToc &toc)
{
    const driver_return_code_t result = stopCode(toc);
    if (result != DRIVER_OP_SUCCESS) {
        reportControlFailure(result);
        return false;
    }
    return true;
}

bool closeDrive(DiscToc &toc)
{
    // libcdio's close cannot fail; closing what is not open is the one
    // failure left.
    const bool wasOpen = toc.openFlag && toc.deviceHandle;
    releaseHandle(toc);
    if (!wasOpen) {
        showError(QCoreApplication::translate("CdDrive", "CD-ROM close failed with return code %1 (%2)")
                      .arg(QString::number(EBADF), report::text(std::strerror(EBADF))));
        return false;
    }
    return true;
}

void destroyDiscToc(DiscToc &toc)
{
    toc.trackTable = {};
    if (toc.openFlag)
        closeDrive(toc);
    releaseHandle(toc);
}

std::string libcdioImageName(const std::string &deviceName, std::string &links)
{
    removeImageLinks(links);
    const std::string dataFile = isCueSheetName(deviceName) ? cueSheetDataFile(deviceName) : std::string();
    struct stat status {};
    if (dataFile.empty() || ::stat(dataFile.c_str(), &status) != 0 || sameFile(dataFile, cueDriverDataFile(deviceName)))
        return deviceName;
    links = linkCueImage(deviceName, dataFile);
    return links.empty() ? deviceName : links + "/disc.cue";
}

void removeImageLinks(std::string &links)
{
    if (links.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(links, ignored);
    links.clear();
}

std::string driveNameFromBox(std::string_view boxText)
{
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t begin = boxText.find_first_not_of(blanks);
    if (begin == std::string_view::npos)
        return {};
    const std::size_t end = boxText.find_last_not_of(blanks);
    return std::string(boxText.substr(begin, end - begin + 1));
}

bool readDisc(DiscToc &toc, const std::string &deviceName)
{
    clearDiscToc(toc);
    if (!(openDrive(toc, deviceName) && readDiskInfo(toc) && readAllTracks(toc)))
        return false;
    readDiscCodes(toc);
    return closeDrive(toc);
}

bool isDiscImage(const std::string &driveName)
{
    struct stat info {};
    return ::stat(driveName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ejectDisc(const std::string &driveName, const EjectCall &eject)
{
    if (driveName.empty() || isDiscImage(driveName))
        return false;
    if (eject)
        return eject(driveName);
    const driver_return_code_t result = cdio_eject_media_drive(driveName.c_str());
    if (result != DRIVER_OP_SUCCESS) {
        reportControlFailure(result);
        return false;
    }
    return true;
}

void playTrackOnDrive(std::string_view driveBoxText, std::uint8_t track)
{
    DiscToc toc;
    clearDiscToc(toc);
    if (openDrive(toc, driveNameFromBox(driveBoxText))) {
        const driver_return_code_t stopped = stopCode(toc);
        if (stopped != DRIVER_OP_SUCCESS)
            reportControlFailure(stopped);
        readDiskInfo(toc);
        // A drive or image that has no audio control at all (an image) would
        // fail the play for the same reason: one click, one error.
        if (stopped != DRIVER_OP_UNSUPPORTED)
            playTrack(toc, track);
        closeDrive(toc);
    }
    destroyDiscToc(toc);
}

void stopDrive(std::string_view driveBoxText)
{
    DiscToc toc;
    clearDiscToc(toc);
    if (openDrive(toc, driveNameFromBox(driveBoxText))) {
        stopAudio(toc);
        closeDrive(toc);
    }
    destroyDiscToc(toc);
}
