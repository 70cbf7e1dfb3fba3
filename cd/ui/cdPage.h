#pragma once

#include <memory>

class PageProcedure;

// The behaviour of the CD page (dialog 100): drive and grabber choice, the
// disc texts and options, kept in the profile application "CD". The main
// window installs it on the page dialog before the dialog is initialised.
std::unique_ptr<PageProcedure> makeCdPage();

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

} // namespace cdpage
