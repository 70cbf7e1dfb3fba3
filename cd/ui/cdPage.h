#pragma once

#include "tools/toolDefinitions.h"

#include <memory>
#include <vector>

class PageProcedure;

// The behaviour of the CD page (dialog 100): the disc's track list, drive and
// grabber choice, the disc texts and options, kept in the profile
// application "CD". Refresh asks the worker to read the disc (0x1000) and the
// reply builds the list. The main window installs it on the page dialog
// before the dialog is initialised; the grabber box is filled from grabbers
// then, which must live until that.
std::unique_ptr<PageProcedure> makeCdPage(const std::vector<GrabberEntry> &grabbers);

namespace cdpage {

inline constexpr int kTrackList = 101;
inline constexpr int kArtist = 103;
inline constexpr int kTitle = 105;
inline constexpr int kComment = 107;
inline constexpr int kCategory = 123;
inline constexpr int kUseCddb = 113;
inline constexpr int kSuperGrab = 118;
inline constexpr int kDriveBox = 115;
inline constexpr int kGrabberBox = 117;
inline constexpr int kTempDir = 120;
inline constexpr int kCustom = 122;

// Commands: the buttons and the items of the menus 602 and 700.
inline constexpr int kPlayButton = 110;
inline constexpr int kStopButton = 111;
inline constexpr int kRefreshButton = 112;
inline constexpr int kPlay = 603;
inline constexpr int kStop = 604;
inline constexpr int kRefresh = 702;

} // namespace cdpage
