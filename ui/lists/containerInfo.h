#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>

// ---------------------------------------------------------------------------
// View attributes and settings masks, with the values the profile and the
// pages use.

inline constexpr std::uint32_t CV_TEXT = 0x0001; // shown as the name view
inline constexpr std::uint32_t CV_NAME = 0x0002;
inline constexpr std::uint32_t CV_ICON = 0x0004;
inline constexpr std::uint32_t CV_DETAIL = 0x0008;
inline constexpr std::uint32_t CV_FLOW = 0x0010;
inline constexpr std::uint32_t CV_MINI = 0x0020;
inline constexpr std::uint32_t CV_TREE = 0x0040; // records are flat: shown as the icon view
inline constexpr std::uint32_t CA_DETAILSVIEWTITLES = 0x8000;

// Change masks of setContainerInfo.
inline constexpr std::uint32_t CMA_FLWINDOWATTR = 0x0004;
inline constexpr std::uint32_t CMA_PFIELDINFOLAST = 0x0010;
inline constexpr std::uint32_t CMA_XVERTSPLITBAR = 0x0100;

// ---------------------------------------------------------------------------
// The list's settings record: view attributes, the last column of the left
// details pane and the split bar position.

struct ContainerInfo {
    std::uint32_t attributes = 0;
    int lastLeftField = -1; // column index, -1: no left pane
    int splitBar = 0;       // width of the left pane in pixels

    // The 92-byte record earlier versions stored in the profile: little-endian
    // 32-bit words, offset 0 the record size (92), 8 the last left column + 1
    // (0: no split), 20 the view attributes, 88 the split bar in pixels. Any
    // other size is rejected.
    static constexpr std::size_t kLegacySize = 92;
    static std::optional<ContainerInfo> fromBytes(const QByteArray &bytes);

    friend bool operator==(const ContainerInfo &, const ContainerInfo &) = default;
};

class Profile;

// The record in a list's profile group, as named keys:
//   ContainerInfo\View           icon, name or details
//   ContainerInfo\MiniIcons      true/false
//   ContainerInfo\Flowed         true/false (the name view fills columns)
//   ContainerInfo\DetailsTitles  true/false (column titles in details view)
//   ContainerInfo\SplitBar       0 to 32767 pixels
//   ContainerInfo\LastLeftField  -1 (no left pane) to 32767
// Reading starts from info: a key that is missing, of another type or out of
// range keeps info's value. A group that holds none of the keys but the
// 92-byte record of earlier versions reads that. true when anything was stored.
bool readContainerInfo(const Profile &profile, const char *group, ContainerInfo &info);
// Writes every key, and drops the 92-byte record of earlier versions.
void writeContainerInfo(Profile &profile, const char *group, const ContainerInfo &info);
