#pragma once

#include "tools/toolDefinitions.h"

#include <memory>
#include <vector>

class PageProcedure;

// The behaviour of the MP3 page (dialog 200): encoder, bitrate and options,
// kept in the profile application "MP3". The main window installs it on the
// page dialog before the dialog is initialised; the encoder box is filled
// from encoders then, which must live until that.
std::unique_ptr<PageProcedure> makeMp3Page(const std::vector<EncoderEntry> &encoders);

namespace mp3page {

// Control ids of dialog 200.
inline constexpr int kEncoderBox = 202;
inline constexpr int kBitrateBox = 204;
inline constexpr int kLowPriority = 205;
inline constexpr int kHighQuality = 206;
inline constexpr int kMp3Directory = 208;
inline constexpr int kCustom = 210;
inline constexpr int kRemoveDeselect = 211;

// The 19 texts of the bitrate box, in order; index 12 ("128") is the default.
inline constexpr const char *kBitrates[] = {"Default", "8",   "16",  "24",  "32",  "40",  "48",  "56",  "64", "80",
                                            "96",      "112", "128", "144", "160", "192", "224", "256", "320"};
inline constexpr int kDefaultBitrateIndex = 12;

} // namespace mp3page
