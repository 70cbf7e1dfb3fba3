#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// EBU R128 loudness (ITU-R BS.1770, on libebur128) of the audio an encoder
// gets, measured while the WAV is read once.
namespace loudness {

// How the sample bytes of a WAV file's data chunk are laid out: little
// endian, channels interleaved. Integer samples of 8 (unsigned), 16, 24 or 32
// bits, or IEEE floats of 32 or 64 bits.
struct SampleFormat {
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;
    std::uint32_t bitsPerSample = 0;
    bool isFloat = false;

    std::uint32_t bytesPerFrame() const { return channels * (bitsPerSample / 8); }
    friend bool operator==(const SampleFormat &, const SampleFormat &) = default;
};

// The sample format of a WAV file by its header's values (format tag 1: PCM,
// 3: IEEE float; an extensible file's sub-format tag); nothing for a format
// that cannot be measured (compressed, 12-bit, no channels, over 8 channels,
// a rate libebur128 refuses).
std::optional<SampleFormat> sampleFormatOf(std::uint32_t formatTag, std::uint32_t channels, std::uint32_t sampleRate,
                                           std::uint32_t bitsPerSample);

// What the measure of one track (or of an album) found.
struct Loudness {
    // Integrated loudness in LUFS; nothing for silence: no 400 ms block
    // reached the absolute gate of -70 LUFS.
    std::optional<double> integrated;
    double samplePeak = 0; // the largest sample, 1.0 being full scale
    double truePeak = 0;   // the largest value between samples too (4x oversampled)

    bool isSilence() const { return !integrated.has_value(); }
};

// Measures one track as its samples come. Mono is measured as one channel,
// stereo as left and right, more channels in the WAV order (L R C LFE Ls Rs).
class LoudnessMeter final {
public:
    // Nothing when the format cannot be measured.
    static std::unique_ptr<LoudnessMeter> create(const SampleFormat &format);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter &) = delete;
    LoudnessMeter &operator=(const LoudnessMeter &) = delete;

    // Takes the next sample bytes, split anywhere: a frame cut between two
    // calls is completed by the next. False when libebur128 failed (out of
    // memory); the meter then takes nothing more.
    bool add(std::span<const std::byte> bytes);
    bool add(const char *bytes, std::size_t size) { return add(std::as_bytes(std::span(bytes, size))); }

    // The loudness of what was added so far (an unfinished last frame is
    // left out).
    Loudness result() const;

    const SampleFormat &format() const { return format_; }
    std::uint64_t frames() const { return frames_; }

private:
    struct State; // libebur128's
    LoudnessMeter(const SampleFormat &format, std::unique_ptr<State> state);
    bool addFrames(const std::byte *bytes, std::size_t frames);

    friend Loudness albumLoudness(std::span<const LoudnessMeter *const> tracks);

    SampleFormat format_;
    std::unique_ptr<State> state_;
    bool failed_ = false;
    std::uint64_t frames_ = 0;
    std::byte partial_[8 * 8] = {}; // the bytes of an unfinished frame (8 channels of 8 bytes at most)
    std::size_t partialSize_ = 0;
    // The samples of one piece, converted to the type libebur128 takes.
    std::vector<short> shorts_;
    std::vector<int> ints_;
    std::vector<float> floats_;
    std::vector<double> doubles_;
};

// The loudness of an album: the integrated loudness of all its tracks'
// blocks together (not an average of the tracks' values), its peaks the
// largest of theirs. Tracks that are silence add no block; an album of silence
// is silence.
Loudness albumLoudness(std::span<const LoudnessMeter *const> tracks);

// Reads the sample data of a WAV file once through a meter. Nothing when the
// file cannot be read or its format not measured.
std::unique_ptr<LoudnessMeter> measureWavFile(const std::string &path);

} // namespace loudness
