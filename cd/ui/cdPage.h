#pragma once

#include "cddb/cddbSettings.h"

#include <functional>
#include <memory>

class CddbJobs;
class PageProcedure;

// The behaviour of the CD page (dialog 100): the disc's track list, drive and
// grabber choice, the disc texts and options, kept in the profile
// application "CD". Refresh asks jobs to read the disc, with the CDDB page's
// settings as cddbSettings gives them at that moment, and the result builds
// the list; the close-match dialog shows here while the lookup waits.
// Without jobs Refresh does nothing; without cddbSettings the defaults
// apply. The main window installs it on the page dialog before the dialog
// is initialised.
std::unique_ptr<PageProcedure> makeCdPage(CddbJobs *jobs = nullptr, std::function<CddbSettings()> cddbSettings = {});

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
