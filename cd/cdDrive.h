#pragma once

#include "cd/discToc.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The program's only contact with CD-ROM drives, on libcdio. A drive is a
// device path (/dev/sr0) or the path of a disc image (.cue, .toc, .nrg); both
// go through the same calls. Every operation reports its own failure on the
// error line ("CD-ROM open failed with return code %d" with errno, "CD-ROM
// control failed with return code 0x%x", "CD-ROM close failed with return
// code %d") and returns false; true on success.

// Sets every field to zero, forgetting (not closing) the handle and the table.
void clearDiscToc(DiscToc &toc);

// Opens the drive or image read-only, only if it exists; sets the open flag.
// An empty name fails like any other open.
bool openDrive(DiscToc &toc, const std::string &deviceName);

// Fills first track, last track and lead-out.
bool readDiskInfo(DiscToc &toc);

// Fills every field of entry for track; needs readDiskInfo first (the last
// track ends at the lead-out). A failing first control leaves entry as it was.
bool readTrackInfo(DiscToc &toc, std::uint8_t track, TocEntry &entry);

// Sizes the track table to the track count and fills it in track order,
// stopping at the first failure (entries before it stay filled).
bool readAllTracks(DiscToc &toc);

// Fills the disc's catalogue number and each entry's ISRC where the drive or
// image reports them (a cue sheet's CATALOG and ISRC lines, the Q
// subchannel of a drive); needs readAllTracks first. A text that is no
// catalogue number or ISRC is left out; a drive that cannot tell is no
// failure, so this reports nothing.
void readDiscCodes(DiscToc &toc);

// Plays a track through the drive's audio output from its start to its end;
// needs readDiskInfo first. An image cannot play: that is a failing control.
bool playTrack(DiscToc &toc, std::uint8_t track);

// Stops audio play.
bool stopAudio(DiscToc &toc);

// Closes the handle; the open flag is cleared whether or not that worked.
bool closeDrive(DiscToc &toc);

// Frees the track table and closes the drive if it is open. (A heap DiscToc
// is released by its owner, usually a unique_ptr, whose deleter ends here.)
void destroyDiscToc(DiscToc &toc);

// The drive name the CD page's drive box stands for: its whole text with the
// leading and trailing blanks, tabs and line ends trimmed.
std::string driveNameFromBox(std::string_view boxText);

// The name under which a program on libcdio (a grabber) reads deviceName as
// openDrive does. For a cue sheet whose FILE line names another file than
// "<sheet>.bin" that is a private folder's copy of the sheet, beside a link
// to that file; links is set to the folder, for removeImageLinks. Any other
// name, or a sheet whose data file is missing, is given as it is.
std::string libcdioImageName(const std::string &deviceName, std::string &links);

// Removes the folder libcdioImageName made, if any, and empties links.
void removeImageLinks(std::string &links);

// The whole read of a disc: clearDiscToc, openDrive, readDiskInfo,
// readAllTracks, readDiscCodes, closeDrive; the first failure ends it (the caller then
// destroys toc).
bool readDisc(DiscToc &toc, const std::string &deviceName);

// The CD page's Play: open the drive of the box text; if that worked, stop,
// read the disc information, play the track and close, each even if the one
// before failed. The drive is released in any case.
void playTrackOnDrive(std::string_view driveBoxText, std::uint8_t track);

// Whether the drive name is a disc image: a file (a .cue, .toc, .nrg or any
// other), not a device.
bool isDiscImage(const std::string &driveName);

// Opens a device's tray through libcdio ("Eject when done"): true when the
// tray was opened; a failure is on the error line. A disc image is left
// alone (false, nothing reported). eject is the call made for a device, the
// libcdio one when none is given; tests put their own in its place.
using EjectCall = std::function<bool(const std::string &device)>;
bool ejectDisc(const std::string &driveName, const EjectCall &eject = {});

// The CD page's Stop: open the drive of the box text; if that worked, stop
// and close.
void stopDrive(std::string_view driveBoxText);
