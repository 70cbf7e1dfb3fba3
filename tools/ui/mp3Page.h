#pragma once

#include "tools/mp3Settings.h"
#include "tools/toolDefinitions.h"
#include "ui/dialogs/pageControls.h"
#include "ui/pages/pageDialog.h"

#include <memory>
#include <vector>

#include <QString>
#include <cstdint>

namespace mp3page {

// Control ids of dialog 200.
inline constexpr int kEncoderBox = 202;
inline constexpr int kBitrateBox = 204;
inline constexpr int kLowPriority = 205;
inline constexpr int kHighQuality = 206;
inline constexpr int kMp3Directory = 208;
inline constexpr int kCustom = 210;
inline constexpr int kRemoveDeselect = 211;
inline constexpr int kEncodersAtOnce = 213; // its label is 212
inline constexpr int kShowToolWindows = 214;
inline constexpr int kId3v2Tag = 215;
inline constexpr int kChooseMp3Directory = 216;
inline constexpr int kWriteLogAndCue = 217;
inline constexpr int kWritePlaylist = 218;
inline constexpr int kReplayGainTags = 219;
inline constexpr int kWavListAsAlbum = 220;
inline constexpr int kCoverArt = 221;

} // namespace mp3page

class PathChooser;

namespace tools {

// The MP3 page (dialog 200): encoder, bitrate and options, kept in the
// profile application "MP3". It tells of every change of its bitrate, so the
// lists showing MP3 sizes can recompute them.
class Mp3Page final : public Page {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Mp3Page)

public:
    // The encoder box offers encoders.
    explicit Mp3Page(PageDialog &dialog, std::vector<EncoderEntry> encoders = {});
    ~Mp3Page() override;

    // Fills the boxes (bitrates, the tool file's encoders), reads the
    // profile and tells the bitrate it shows.
    void load() override;
    void save() override;

    // What the page shows now.
    QString encoder() const;
    QString bitrateText() const;
    std::uint16_t bitrate() const; // kbit/s, 0 for "Default"
    // "Default" as the bitrate box shows it.
    static QString defaultBitrateText();
    bool lowPriority() const;
    bool highQuality() const;
    QString mp3Directory() const;
    QString encoderOptions() const; // "Custom"
    bool removeAfterEncoding() const;
    // "Encoders at once": 1 up to the number of cores.
    int encodersAtOnce() const;
    // Whether the Tool output window opens when a run starts.
    bool showToolWindows() const;
    // Whether MP3 files of tracks get an ID3v2 tag beside the ID3v1 tag.
    bool id3v2Tag() const;
    // What a run writes beside a disc's files and into the tags.
    bool writeLogAndCue() const;
    bool writePlaylist() const;
    bool replayGainTags() const;
    bool wavListAsAlbum() const;
    bool coverArt() const;
    // Where the "..." button asks for the MP3 directory (the system's
    // dialog until one is given).
    void setPathChooser(std::unique_ptr<PathChooser> chooser);

    // The chosen encoder's encodersizeratio: > 0 for an encoder whose size
    // follows the audio (a lossless one), 0 when the bitrate rules the size
    // or the box names no encoder of the list.
    double sizeRatio() const;

    // What the page's controls hold, as the profile keeps it, and back.
    Mp3Settings settings() const;
    void setSettings(const Mp3Settings &settings);

signals:
    void bitrateChanged(std::uint16_t kbps);
    // The encoder box changed to an encoder with another size rule (and once
    // at load): the size columns follow.
    void sizeRatioChanged(double sizeRatio);

private slots:
    void bitrateEdited(const QString &text);
    void encoderEdited();
    void chooseMp3Directory();

private:
    // The bitrate box is for encoders whose command takes a bitrate.
    void enableBitrate();
    bool encoderTakesBitrate() const;

    std::vector<EncoderEntry> encoders_;

    // The builder's controls; on a dialog of another builder none, and the
    // page then tells the defaults.
    Mp3PageControls ui_;
    bool hasControls_ = false;
    double toldSizeRatio_ = -1; // the last sizeRatioChanged; -1 before the first
    std::unique_ptr<PathChooser> chooser_;
};

} // namespace tools
