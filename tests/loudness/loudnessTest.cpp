// The loudness measure against an independent scanner (loudgain, which
// decodes the file through FFmpeg) on the same WAV files.

#include "loudness/loudnessMeter.h"
#include "loudness/replayGain.h"
#include "support/discImage.h"
#include "support/wavFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace loudness;

namespace {

// One channel's sample value at a frame, 1.0 being full scale; values
// beyond it are clipped when stored.
using Signal = std::function<double(std::uint32_t frame, std::uint32_t channel)>;

// Format tags as a WAV header stores them: 1 is integer PCM, 3 is IEEE float.
constexpr std::uint32_t kPcm = 1;
constexpr std::uint32_t kFloat = 3;

// Writes the samples interleaved, frame after frame, little endian. The integer branches clip; the
// float branches store the value as it is, so a NaN or an infinity from the signal reaches the
// bytes unchanged, which FloatsThatAreNoNumbers relies on.
QByteArray sampleBytes(const SampleFormat &format, std::uint32_t frames, const Signal &signal)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(frames) * format.bytesPerFrame());
    // Needed before the integer casts: 4.0 * 32767 is 131068, which an int16 cannot hold, so
    // without the clip the clipping case would wrap instead of flattening.
    auto clip = [](double x) { return std::clamp(x, -1.0, 1.0); };
    for (std::uint32_t f = 0; f < frames; ++f) {
        for (std::uint32_t c = 0; c < format.channels; ++c) {
            const double x = signal(f, c);
            char out[8];
            if (format.isFloat && format.bitsPerSample == 32) {
                qToLittleEndian(float(x), out);
            } else if (format.isFloat) {
                qToLittleEndian(x, out);
            } else if (format.bitsPerSample == 8) {
                // 8-bit WAV samples are unsigned with 128 as the zero line: 1.0 becomes 255, 0.0
                // becomes 128 and -1.0 becomes 1.
                out[0] = char(std::uint8_t(std::lround(clip(x) * 127.0) + 128));
            } else if (format.bitsPerSample == 16) {
                qToLittleEndian(std::int16_t(std::lround(clip(x) * 32767.0)), out);
            } else if (format.bitsPerSample == 24) {
                // There is no 24-bit integer type, so the low three bytes of a 32-bit value go
                // out, lowest first. Two's complement keeps the sign in the top bit of the third
                // byte: -1 is FF FF FF.
                const auto v = std::int32_t(std::lround(clip(x) * 8388607.0));
                out[0] = char(v & 0xFF);
                out[1] = char((v >> 8) & 0xFF);
                out[2] = char((v >> 16) & 0xFF);
            } else {
                // The factor is exact in a double, so 1.0 gives the largest int32. As a float it
                // would round up to 2147483648 and overflow.
                qToLittleEndian(std::int32_t(std::llround(clip(x) * 2147483647.0)), out);
            }
            // The buffer has room for the widest sample, a 64-bit float; only the bytes of the
            // actual width are taken from it.
            bytes.append(out, format.bitsPerSample / 8);
        }
    }
    return bytes;
}

bool writeWavFile(const QString &path, const SampleFormat &format, const QByteArray &samples)
{
    const QByteArray header =
        wavtest::wavHeaderBytes(std::uint16_t(format.isFloat ? kFloat : kPcm), std::uint16_t(format.channels),
                                format.sampleRate, std::uint16_t(format.bitsPerSample), std::uint32_t(samples.size()));
    return wavtest::writeText(path, header + samples);
}

Signal tone(double frequency, double amplitude, std::uint32_t rate)
{
    // Captures by value, because the returned signal outlives this call. The product is a double
    // before f and rate enter, so no integer division takes place. With amplitude 0.5 the right
    // channel peaks at 0.35.
    return [=](std::uint32_t f, std::uint32_t c) {
        // The right channel a little quieter, so that the channels differ.
        return amplitude * (c == 0 ? 1.0 : 0.7) * std::sin(2 * M_PI * frequency * f / rate);
    };
}

// What loudgain says of a file, or of the album ("Album").
struct Scanned {
    std::optional<double> loudness; // nothing: "-inf LUFS"
    // Linear, 1.0 being full scale, so it compares directly with Loudness::truePeak.
    double truePeak = 0;
};

// Runs the program once for all the files and returns its rows by bare file name, plus "Album"
// when asked for. On failure it records a test failure and returns an empty map; ADD_FAILURE does
// not stop the test, so callers must check the size or the key before reading.
std::map<QString, Scanned> loudgain(const QStringList &files, bool album)
{
    QProcess process;
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-O")};
    if (album)
        arguments << QStringLiteral("-a");
    process.start(QStringLiteral("loudgain"), arguments + files);
    std::map<QString, Scanned> result;
    // waitForFinished is also false when the program could not be started, so a missing loudgain
    // ends here too, as does one that takes more than two minutes.
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        ADD_FAILURE() << "loudgain failed: " << process.readAllStandardError().toStdString();
        return result;
    }
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // File, Loudness ("-6.01 LUFS"), Range, True_Peak ("0.500325"), ...
        const QStringList columns = line.split(QLatin1Char('\t'));
        // Skips the heading row, and the empty text that split leaves behind the last newline,
        // which has a single column.
        if (columns.size() < 9 || columns[0] == QLatin1String("File"))
            continue;
        Scanned scanned;
        const QString loudness = columns[1].section(QLatin1Char(' '), 0, 0);
        if (loudness != QLatin1String("-inf"))
            scanned.loudness = loudness.toDouble();
        scanned.truePeak = columns[3].toDouble();
        // The directory is cut off because the tests look the rows up by names such as
        // "silence.wav".
        result[columns[0] == QLatin1String("Album") ? columns[0] : QFileInfo(columns[0]).fileName()] = scanned;
    }
    return result;
}

// The ASSERT leaves only this function, so the caller goes on with its next file; it also guards
// the two dereferences below it. The true peak tolerance grows with the peak: 0.0025 at a peak of
// 0.5.
void expectNear(const Loudness &ours, const Scanned &theirs, const std::string &what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(ours.integrated.has_value(), theirs.loudness.has_value());
    if (ours.integrated) {
        // The scanner prints two decimals, so up to 0.005 of the difference can be its rounding
        // alone.
        EXPECT_NEAR(*ours.integrated, *theirs.loudness, 0.1);
    }
    // loudgain writes six decimals.
    EXPECT_NEAR(ours.truePeak, theirs.truePeak, 0.0015 + 0.002 * theirs.truePeak);
    EXPECT_LE(ours.samplePeak, ours.truePeak + 1e-9);
}

// The name becomes the file name and with it the key of both result maps, so it must be unique.
struct Case {
    const char *name;
    SampleFormat format;
    double seconds;
    Signal signal;
};

// The rate given to tone() must be the one in the format, or the file would hold another frequency
// than the one written here.
std::vector<Case> cases()
{
    return {
        {"stereo16", {44100, 2, 16, false}, 5, tone(1000, 0.5, 44100)},
        {"mono16", {44100, 1, 16, false}, 5, tone(440, 0.5, 44100)},
        {"mono8", {22050, 1, 8, false}, 5, tone(440, 0.8, 22050)},
        {"stereo8", {11025, 2, 8, false}, 4, tone(300, 0.3, 11025)},
        {"stereo24at48k", {48000, 2, 24, false}, 4, tone(2000, 0.25, 48000)},
        {"stereo32at96k", {96000, 2, 32, false}, 3, tone(5000, 0.1, 96000)},
        {"float32", {44100, 2, 32, true}, 4, tone(100, 0.9, 44100)},
        {"float64mono", {32000, 1, 64, true}, 4, tone(700, 0.05, 32000)},
        // Six channels in the WAV order: the LFE channel does not count.
        {"surround51",
         {48000, 6, 24, false},
         3,
         [](std::uint32_t f, std::uint32_t c) {
             // Each channel has its own level and pitch, from 0.1 at 200 Hz up to 0.6 at 1700 Hz.
             // The LFE, channel 3, gets 0.4 at 1100 Hz, loud enough to show in the loudness if it
             // were counted.
             return (0.1 + 0.1 * c) * std::sin(2 * M_PI * (200.0 + 300 * c) * f / 48000);
         }},
        // A tone near a quarter of the rate whose samples miss its crests:
        // the true peak lies between them.
        {"truePeakBetweenSamples",
         {44100, 2, 16, false},
         3,
         [](std::uint32_t f, std::uint32_t) { return 0.7 * std::sin(2 * M_PI * 11025.0 * f / 44100 + M_PI / 4); }},
        // Driven past full scale: a square wave of clipped samples, whose
        // true peak is above 1.
        {"clipping",
         {44100, 2, 16, false},
         4,
         [](std::uint32_t f, std::uint32_t) { return 4.0 * std::sin(2 * M_PI * 997.0 * f / 44100); }},
        {"silence", {44100, 2, 16, false}, 3, [](std::uint32_t, std::uint32_t) { return 0.0; }},
        // Below the absolute gate of -70 LUFS throughout: silence too.
        {"belowTheGate", {44100, 2, 16, false}, 3, tone(1000, 0.00015, 44100)},
        // Loud and quiet parts: the relative gate leaves the quiet one out.
        {"loudThenQuiet",
         {44100, 2, 16, false},
         12,
         [](std::uint32_t f, std::uint32_t) {
             // Four seconds at 0.6, then eight at 0.003, about 46 dB lower. That is still well
             // above -70 LUFS, so the absolute gate alone would keep the quiet part and pull the
             // loudness down.
             return (f < 44100 * 4 ? 0.6 : 0.003) * std::sin(2 * M_PI * 1000.0 * f / 44100);
         }},
    };
}

// Writes and measures the cases one by one, then has loudgain scan all the files in one run, and
// compares by name. The temporary directory has to live until that run is over.
TEST(LoudnessMeterTest, MeasuresAsLoudgainDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    std::map<QString, Loudness> ours;
    for (const Case &c : cases()) {
        const QString name = QString::fromLatin1(c.name) + QStringLiteral(".wav");
        const QByteArray samples = sampleBytes(c.format, std::uint32_t(c.seconds * c.format.sampleRate), c.signal);
        ASSERT_TRUE(writeWavFile(dir.filePath(name), c.format, samples));
        files << dir.filePath(name);
        const auto meter = measureWavFile(dir.filePath(name).toStdString());
        ASSERT_TRUE(meter) << c.name;
        EXPECT_EQ(meter->format(), c.format);
        // For stereo16 that is 882000 bytes / 4 = 220500 frames, so no frame may be lost at the
        // end of the file.
        EXPECT_EQ(meter->frames(), std::uint64_t(samples.size()) / c.format.bytesPerFrame());
        ours[name] = meter->result();
    }
    const auto theirs = loudgain(files, false);
    // Stops here when loudgain failed and gave an empty map, or when it left a file out.
    ASSERT_EQ(theirs.size(), ours.size());
    for (const auto &[name, loudness] : ours) {
        ASSERT_TRUE(theirs.count(name)) << name.toStdString();
        expectNear(loudness, theirs.at(name), name.toStdString());
    }
    EXPECT_TRUE(ours.at(QStringLiteral("silence.wav")).isSilence());
    EXPECT_TRUE(ours.at(QStringLiteral("belowTheGate.wav")).isSilence());
    EXPECT_GT(ours.at(QStringLiteral("clipping.wav")).truePeak, 1.0);
    // The clipped crests are stored as 32767 and the meter divides by 32768, so the sample peak
    // stays just below 1 while the true peak goes above it.
    EXPECT_DOUBLE_EQ(ours.at(QStringLiteral("clipping.wav")).samplePeak, 32767.0 / 32768.0);
    // At a quarter of the rate, starting at 45 degrees, the samples all have the size 0.7 * 0.707
    // = 0.495 while the crest is 0.7. The ratio is about 1.41, so 1.2 leaves room for the filter.
    EXPECT_GT(ours.at(QStringLiteral("truePeakBetweenSamples.wav")).truePeak,
              ours.at(QStringLiteral("truePeakBetweenSamples.wav")).samplePeak * 1.2);
}

// The tracks of a disc image as the grabber writes them, measured as one
// album: loudgain's album value, which is not the average of the tracks'.
TEST(LoudnessMeterTest, AlbumOfAThreeTrackDisc)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int second = testimage::kFramesPerSecond;
    // Tracks of 12, 5 and 25 seconds: with unequal lengths a plain average of the gains weighs
    // them differently from the album measure.
    const std::vector<testimage::Track> disc{{12 * second}, {5 * second, false, false, true}, {25 * second}};
    QStringList files;
    std::vector<std::unique_ptr<LoudnessMeter>> meters;
    for (std::size_t t = 0; t < disc.size(); ++t) {
        const QByteArray samples = testimage::trackBytes(disc, t);
        const QString path = dir.filePath(QStringLiteral("Track %1.wav").arg(t + 1));
        ASSERT_TRUE(writeWavFile(path, {44100, 2, 16, false}, samples));
        files << path;
        // Fed in odd pieces, as a reader that cuts frames would.
        auto meter = LoudnessMeter::create({44100, 2, 16, false});
        ASSERT_TRUE(meter);
        // 4099 is 1024 frames of 4 bytes and 3 bytes more, so pieces end inside a frame and the
        // meter has to carry the rest over to the next call. The last piece is shorter.
        for (qsizetype at = 0; at < samples.size(); at += 4099)
            ASSERT_TRUE(
                meter->add(samples.constData() + at, std::size_t(std::min<qsizetype>(4099, samples.size() - at))));
        meters.push_back(std::move(meter));
    }
    const auto theirs = loudgain(files, true);
    ASSERT_TRUE(theirs.count(QStringLiteral("Album")));
    // Borrowed pointers: meters owns the objects and must outlive this list.
    std::vector<const LoudnessMeter *> tracks;
    double gains = 0;
    for (std::size_t t = 0; t < meters.size(); ++t) {
        tracks.push_back(meters[t].get());
        expectNear(meters[t]->result(), theirs.at(QStringLiteral("Track %1.wav").arg(t + 1)), "track");
        gains += replayGainOf(meters[t]->result()).gain;
    }
    // Takes the meters, not their results: the relative gate depends on the blocks of all the
    // tracks together, which the finished numbers no longer hold.
    const Loudness album = albumLoudness(tracks);
    expectNear(album, theirs.at(QStringLiteral("Album")), "album");
    // The distance asked for is twice the 0.1 that expectNear allows, so an album value made by
    // averaging could not pass both checks.
    EXPECT_GT(std::abs(replayGainOf(album).gain - gains / 3), 0.2);

    // A silent track adds nothing to the album; an album of silence is silence.
    auto silent = LoudnessMeter::create({44100, 2, 16, false});
    const QByteArray zeros(44100 * 4 * 3, '\0');
    ASSERT_TRUE(silent->add(zeros.constData(), std::size_t(zeros.size())));
    tracks.push_back(silent.get());
    // Silent blocks fall below the absolute gate, so three more seconds of them must not move the
    // album value beyond rounding.
    EXPECT_NEAR(*albumLoudness(tracks).integrated, *album.integrated, 1e-9);
    const LoudnessMeter *onlySilence[] = {silent.get()};
    EXPECT_TRUE(albumLoudness(onlySilence).isSilence());
    EXPECT_TRUE(albumLoudness({}).isSilence());
}

TEST(LoudnessMeterTest, FormatsItCannotMeasure)
{
    struct Row {
        std::uint32_t tag, channels, rate, bits;
        bool measured;
    };
    // Apart from the ADPCM row, each refused row is wrong in one value only: the width, the
    // channel count, the rate or the tag. Six channels pass and nine do not; 8000 Hz passes and 8
    // Hz does not.
    const Row rows[] = {
        {kPcm, 2, 44100, 16, true},    {kPcm, 1, 8000, 8, true},    {kFloat, 2, 48000, 64, true},
        {kPcm, 6, 48000, 24, true},    {2, 2, 44100, 4, false},     {kPcm, 2, 44100, 12, false},
        {kFloat, 2, 44100, 16, false}, {kPcm, 0, 44100, 16, false}, {kPcm, 9, 44100, 16, false},
        {kPcm, 2, 0, 16, false},       {kPcm, 2, 8, 16, false},     {0xFFFE, 2, 44100, 16, false},
    };
    for (const Row &row : rows) {
        const auto format = sampleFormatOf(row.tag, row.channels, row.rate, row.bits);
        EXPECT_EQ(format.has_value(), row.measured)
            << row.tag << " " << row.channels << " " << row.rate << " " << row.bits;
        // What sampleFormatOf accepts, create must accept as well.
        if (format) {
            EXPECT_TRUE(LoudnessMeter::create(*format));
        }
    }
    // A format built by hand does not go through sampleFormatOf, so create has to refuse it by
    // itself.
    EXPECT_FALSE(LoudnessMeter::create({44100, 2, 12, false}));

    QTemporaryDir dir;
    ASSERT_TRUE(wavtest::writeWav(dir.filePath(QStringLiteral("adpcm.wav")), 2, 2, 44100, 4, 1000));
    EXPECT_FALSE(measureWavFile(dir.filePath(QStringLiteral("adpcm.wav")).toStdString()));
    EXPECT_FALSE(measureWavFile(dir.filePath(QStringLiteral("missing.wav")).toStdString()));
    ASSERT_TRUE(wavtest::writeText(dir.filePath(QStringLiteral("text.wav")), "not a wave file"));
    EXPECT_FALSE(measureWavFile(dir.filePath(QStringLiteral("text.wav")).toStdString()));
}

// Chunks after the samples (a LIST chunk of tags) are not measured as audio;
// a header from a pipe, whose data size is 0, reads to the end.
TEST(LoudnessMeterTest, SamplesEndWhereTheDataChunkSays)
{
    QTemporaryDir dir;
    const SampleFormat format{44100, 2, 16, false};
    const QByteArray samples = sampleBytes(format, 44100, tone(1000, 0.5, 44100));
    // The length is given because the literal contains zero bytes, at which a QByteArray made from
    // the text alone would end. The chunk size 0x10 matches the 16 bytes that follow; measured as
    // audio, these 24 bytes would add 6 frames.
    QByteArray tail("LIST\x10\x00\x00\x00", 8);
    tail += QByteArray(16, '\x7f');
    QByteArray file = wavtest::wavHeaderBytes(1, 2, 44100, 16, std::uint32_t(samples.size())) + samples + tail;
    ASSERT_TRUE(wavtest::writeText(dir.filePath(QStringLiteral("list.wav")), file));
    auto meter = measureWavFile(dir.filePath(QStringLiteral("list.wav")).toStdString());
    ASSERT_TRUE(meter);
    EXPECT_EQ(meter->frames(), 44100u);

    // No tail this time: with no size to go by, it would be read as samples. Taken literally, a
    // size of 0 would give no frames at all.
    file = wavtest::wavHeaderBytes(1, 2, 44100, 16, 0) + samples;
    ASSERT_TRUE(wavtest::writeText(dir.filePath(QStringLiteral("pipe.wav")), file));
    meter = measureWavFile(dir.filePath(QStringLiteral("pipe.wav")).toStdString());
    ASSERT_TRUE(meter);
    EXPECT_EQ(meter->frames(), 44100u);
}

// Floats that are no numbers (a broken file) count as silence, never as a
// NaN loudness.
TEST(LoudnessMeterTest, FloatsThatAreNoNumbers)
{
    auto meter = LoudnessMeter::create({44100, 1, 32, true});
    const QByteArray bytes = sampleBytes({44100, 1, 32, true}, 44100, [](std::uint32_t f, std::uint32_t) {
        return f % 3 == 0 ? std::nan("") : f % 3 == 1 ? INFINITY : 0.0;
    });
    // Such values are no error for add; it takes them and returns true.
    ASSERT_TRUE(meter->add(bytes.constData(), std::size_t(bytes.size())));
    const Loudness result = meter->result();
    EXPECT_TRUE(result.isSilence());
    // A NaN is unequal to everything, so this catches a NaN peak as well as an infinite one.
    EXPECT_EQ(result.truePeak, 0.0);
}

// The texts as loudgain writes them for its REPLAYGAIN_* and R128_* tags.
TEST(ReplayGainTest, Texts)
{
    struct Row {
        double gain;
        const char *text;
    };
    // The first two lie on either side of a rounding border. -0.004 rounds to zero and must lose
    // its sign, which plain formatting would keep as "-0.00".
    const Row gains[] = {{-6.5249, "-6.52 dB"}, {-6.525001, "-6.53 dB"}, {12.85, "12.85 dB"},
                         {-0.004, "0.00 dB"},   {0.0, "0.00 dB"},        {-15.33, "-15.33 dB"}};
    for (const Row &row : gains)
        EXPECT_EQ(gainText(row.gain), row.text) << row.gain;
    EXPECT_EQ(peakText(0.988525), "0.988525");
    EXPECT_EQ(peakText(1.0), "1.000000");
    EXPECT_EQ(peakText(0.0), "0.000000");
    EXPECT_EQ(peakText(1.2345678), "1.234568");

    Loudness loudness;
    loudness.integrated = -6.01;
    loudness.truePeak = 0.500325;
    loudness.samplePeak = 0.5;
    // The gain leads to -18 LUFS: -18 - -6.01 = -11.99. The peak is the true peak; samplePeak is
    // set to another value so that a mix-up would show.
    EXPECT_EQ(replayGainOf(loudness), (ReplayGain{-11.99, 0.500325}));
    // -23 - -6.01 = -16.99 dB = -4349.44 / 256.
    EXPECT_EQ(r128GainOf(loudness), -4349);
    EXPECT_EQ(r128Text(r128GainOf(loudness)), "-4349");
    // On top of an output gain of +1 dB in the header.
    EXPECT_EQ(r128GainOf(loudness, 256), -4605);
    // -23 + 200 = 177 dB is 45312 / 256, more than a signed 16-bit number holds, so the gain stops
    // at the limit instead of wrapping. The 300 below gives -82688 and stops at the other end.
    loudness.integrated = -200.0;
    EXPECT_EQ(r128GainOf(loudness), 32767);
    loudness.integrated = 300.0;
    EXPECT_EQ(r128GainOf(loudness), -32768);

    // With no integrated loudness there is nothing to compute a gain from, so silence gets a gain
    // of 0 and not an endless one.
    const Loudness silence;
    EXPECT_EQ(replayGainOf(silence), (ReplayGain{0.0, 0.0}));
    EXPECT_EQ(gainText(replayGainOf(silence).gain), "0.00 dB");
    EXPECT_EQ(r128GainOf(silence), 0);
}

} // namespace
