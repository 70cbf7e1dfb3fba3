#include "loudness/loudnessMeter.h"

#include "wav/wavHeader.h"

#include <ebur128.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace loudness {

namespace {

constexpr std::uint32_t kFormatPcm = 1;
constexpr std::uint32_t kFormatFloat = 3;
constexpr std::uint32_t kMaxChannels = 8;
// libebur128 refuses rates outside these.
constexpr std::uint32_t kMinRate = 16;
constexpr std::uint32_t kMaxRate = 2822400;
// Frames converted and handed over at once.
constexpr std::size_t kPieceFrames = 4096;

constexpr int kMode = EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_TRUE_PEAK;

std::int32_t le24(const std::byte *p)
{
    const auto value = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    // Sign-extended, then scaled to the full 32-bit range libebur128's ints use.
    return std::int32_t(value << 8);
}

std::uint32_t le32(const std::byte *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint64_t le64(const std::byte *p)
{
    return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32;
}

// A float sample that is not a number (a broken file) counts as silence.
template <class T> T finiteOrZero(T value)
{
    return std::isfinite(value) ? value : T(0);
}

Loudness loudnessOf(ebur128_state **states, std::size_t count)
{
    Loudness result;
    double integrated = 0;
    if (count > 0 && ebur128_loudness_global_multiple(states, count, &integrated) == EBUR128_SUCCESS &&
        std::isfinite(integrated))
        result.integrated = integrated;
    for (std::size_t s = 0; s < count; ++s) {
        for (unsigned channel = 0; channel < states[s]->channels; ++channel) {
            double peak = 0;
            if (ebur128_sample_peak(states[s], channel, &peak) == EBUR128_SUCCESS)
                result.samplePeak = std::max(result.samplePeak, peak);
            if (ebur128_true_peak(states[s], channel, &peak) == EBUR128_SUCCESS)
                result.truePeak = std::max(result.truePeak, peak);
        }
    }
    return result;
}

} // namespace

struct LoudnessMeter::State {
    explicit State(ebur128_state *st) : state(st) {}
    ~State() { ebur128_destroy(&state); }
    State(const State &) = delete;
    State &operator=(const State &) = delete;
    ebur128_state *state;
};

std::optional<SampleFormat> sampleFormatOf(std::uint32_t formatTag, std::uint32_t channels, std::uint32_t sampleRate,
                                           std::uint32_t bitsPerSample)
{
    if (channels == 0 || channels > kMaxChannels || sampleRate < kMinRate || sampleRate > kMaxRate)
        return std::nullopt;
    if (formatTag == kFormatPcm &&
        (bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32))
        return SampleFormat{sampleRate, channels, bitsPerSample, false};
    if (formatTag == kFormatFloat && (bitsPerSample == 32 || bitsPerSample == 64))
        return SampleFormat{sampleRate, channels, bitsPerSample, true};
    return std::nullopt;
}

std::unique_ptr<LoudnessMeter> LoudnessMeter::create(const SampleFormat &format)
{
    if (!sampleFormatOf(format.isFloat ? kFormatFloat : kFormatPcm, format.channels, format.sampleRate,
                        format.bitsPerSample))
        return nullptr;
    ebur128_state *state = ebur128_init(format.channels, format.sampleRate, kMode);
    if (!state)
        return nullptr;
    return std::unique_ptr<LoudnessMeter>(new LoudnessMeter(format, std::make_unique<State>(state)));
}

LoudnessMeter::LoudnessMeter(const SampleFormat &format, std::unique_ptr<State> state)
    : format_(format), state_(std::move(state))
{
    const std::size_t samples = kPieceFrames * format.channels;
    if (format.isFloat && format.bitsPerSample == 32)
        floats_.resize(samples);
    else if (format.isFloat)
        doubles_.resize(samples);
    else if (format.bitsPerSample <= 16)
        shorts_.resize(samples);
    else
        ints_.resize(samples);
}

LoudnessMeter::~LoudnessMeter() = default;

bool LoudnessMeter::add(std::span<const std::byte> bytes)
{
    if (failed_)
        return false;
    const std::size_t frameSize = format_.bytesPerFrame();
    if (partialSize_ > 0) {
        const std::size_t wanted = std::min(frameSize - partialSize_, bytes.size());
        std::memcpy(partial_ + partialSize_, bytes.data(), wanted);
        partialSize_ += wanted;
        bytes = bytes.subspan(wanted);
        if (partialSize_ < frameSize)
            return true;
        partialSize_ = 0;
        if (!addFrames(partial_, 1))
            return false;
    }
    const std::size_t whole = bytes.size() / frameSize;
    for (std::size_t done = 0; done < whole; done += kPieceFrames) {
        if (!addFrames(bytes.data() + done * frameSize, std::min(kPieceFrames, whole - done)))
            return false;
    }
    partialSize_ = bytes.size() - whole * frameSize;
    std::memcpy(partial_, bytes.data() + whole * frameSize, partialSize_);
    return true;
}

bool LoudnessMeter::addFrames(const std::byte *bytes, std::size_t frames)
{
    const std::size_t samples = frames * format_.channels;
    int status = EBUR128_SUCCESS;
    if (format_.isFloat && format_.bitsPerSample == 32) {
        for (std::size_t i = 0; i < samples; ++i)
            floats_[i] = finiteOrZero(std::bit_cast<float>(le32(bytes + 4 * i)));
        status = ebur128_add_frames_float(state_->state, floats_.data(), frames);
    } else if (format_.isFloat) {
        for (std::size_t i = 0; i < samples; ++i)
            doubles_[i] = finiteOrZero(std::bit_cast<double>(le64(bytes + 8 * i)));
        status = ebur128_add_frames_double(state_->state, doubles_.data(), frames);
    } else if (format_.bitsPerSample == 8) {
        // 8-bit WAV samples are unsigned, 128 being zero.
        for (std::size_t i = 0; i < samples; ++i)
            shorts_[i] = short((int(bytes[i]) - 128) * 256);
        status = ebur128_add_frames_short(state_->state, shorts_.data(), frames);
    } else if (format_.bitsPerSample == 16) {
        for (std::size_t i = 0; i < samples; ++i)
            shorts_[i] = short(std::uint16_t(std::uint16_t(bytes[2 * i]) | std::uint16_t(bytes[2 * i + 1]) << 8));
        status = ebur128_add_frames_short(state_->state, shorts_.data(), frames);
    } else if (format_.bitsPerSample == 24) {
        for (std::size_t i = 0; i < samples; ++i)
            ints_[i] = le24(bytes + 3 * i);
        status = ebur128_add_frames_int(state_->state, ints_.data(), frames);
    } else {
        for (std::size_t i = 0; i < samples; ++i)
            ints_[i] = std::int32_t(le32(bytes + 4 * i));
        status = ebur128_add_frames_int(state_->state, ints_.data(), frames);
    }
    if (status != EBUR128_SUCCESS) {
        failed_ = true;
        return false;
    }
    frames_ += frames;
    return true;
}

Loudness LoudnessMeter::result() const
{
    ebur128_state *state = state_->state;
    return loudnessOf(&state, 1);
}

Loudness albumLoudness(std::span<const LoudnessMeter *const> tracks)
{
    std::vector<ebur128_state *> states;
    states.reserve(tracks.size());
    for (const LoudnessMeter *track : tracks)
        if (track)
            states.push_back(track->state_->state);
    return loudnessOf(states.data(), states.size());
}

std::unique_ptr<LoudnessMeter> measureWavFile(const std::string &path)
{
    WavHeader header;
    const int handle = openWavFile(path, header);
    if (handle <= 0)
        return nullptr;
    std::unique_ptr<LoudnessMeter> meter;
    if (const auto format = sampleFormatOf(header.formatTag, header.channels, header.sampleRate, header.bitsPerSample))
        meter = LoudnessMeter::create(*format);
    // The data chunk's own size, just before its first byte, tells where the
    // samples end when chunks follow them; a grabber writing to a pipe leaves
    // it 0 or too large, and then the samples go to the end of the file.
    std::uint64_t left = header.dataLength64;
    const off_t start = ::lseek(handle, 0, SEEK_CUR);
    std::byte size[4];
    if (meter && start >= 4 && ::pread(handle, size, 4, start - 4) == 4 && le32(size) != 0)
        left = std::min<std::uint64_t>(left, le32(size));
    std::vector<std::byte> buffer(std::size_t(1) << 16);
    while (meter && left > 0) {
        const ssize_t got = ::read(handle, buffer.data(), std::min<std::uint64_t>(buffer.size(), left));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || !meter->add(std::span(buffer.data(), std::size_t(got))))
            meter.reset();
        if (got <= 0)
            break;
        left -= std::uint64_t(got);
    }
    closeWavFile(handle);
    return meter;
}

} // namespace loudness
