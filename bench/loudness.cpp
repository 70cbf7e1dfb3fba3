// What measuring the loudness of a WAV file costs beside reading the file
// alone (the target: within 1.5x), and beside what the run does with the
// file anyway: encoding it.
#include "loudness/loudnessMeter.h"
#include "loudness/replayGain.h"
#include "wav/wavHeader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// The program writes a synthetic WAV file into a temporary directory, then times a plain read of
// it and a full loudness measurement, and prints their ratio. If lame is installed, a one-minute
// file is also encoded and measured for scale. The timed work adds into one running sum, which
// also decides the exit code. The file must be written before any timing, and the temporary
// directory must outlive all of it.
constexpr std::uint32_t kRate = 44100;

// Stereo 16-bit music of a sort: two chords that change each second over
// quiet noise, louder and softer by turns.
bool writeMusic(const QString &path, std::uint32_t seconds)
{
    const std::uint32_t frames = seconds * kRate;
    // The cast widens the product before multiplying. 300 seconds give 13,230,000 frames of 4
    // bytes, so 52,920,044 bytes with the 44-byte header.
    QByteArray bytes(44 + qsizetype(frames) * 4, '\0');
    char *p = bytes.data();
    std::memcpy(p, "RIFF", 4);
    // The RIFF size leaves out the tag and the size field themselves, hence 8 less than the file.
    qToLittleEndian<std::uint32_t>(std::uint32_t(bytes.size() - 8), p + 4);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<std::uint32_t>(16, p + 16);
    qToLittleEndian<std::uint16_t>(1, p + 20);
    qToLittleEndian<std::uint16_t>(2, p + 22);
    qToLittleEndian<std::uint32_t>(kRate, p + 24);
    qToLittleEndian<std::uint32_t>(kRate * 4, p + 28);
    qToLittleEndian<std::uint16_t>(4, p + 32);
    qToLittleEndian<std::uint16_t>(16, p + 34);
    std::memcpy(p + 36, "data", 4);
    qToLittleEndian<std::uint32_t>(frames * 4, p + 40);
    // A fixed seed makes the samples the same on every run, so timings and the printed gain stay
    // comparable.
    std::uint32_t noise = 12345;
    for (std::uint32_t f = 0; f < frames; ++f) {
        const double t = double(f) / kRate;
        const double base = (f / kRate) % 2 ? 220.0 : 261.6;
        // The level swings between 0.05 and 0.45 over 7 seconds. The peak is at most 0.45 * 1.5 +
        // 0.01 = 0.685, so the clamp below is only a guard.
        const double level = 0.25 + 0.2 * std::sin(2 * M_PI * t / 7);
        for (int c = 0; c < 2; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double x = level * (std::sin(2 * M_PI * base * t) + 0.5 * std::sin(2 * M_PI * base * 1.5 * t + c)) +
                             0.01 * (double(noise >> 16) / 32768.0 - 1.0);
            // Samples are interleaved: the right one of frame 1 lands at 44 + 4 + 2 = byte 50.
            qToLittleEndian(std::int16_t(std::clamp(x, -1.0, 1.0) * 32767), p + 44 + 4 * f + 2 * c);
        }
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The best of a few runs, in milliseconds.
double bestOf(int runs, const std::function<void()> &work)
{
    // Larger than any real time, so the first run replaces it. The minimum drops runs slowed by
    // other work on the machine.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The baseline: the file read once through, in the pieces the measure reads.
std::uint64_t readAlone(const std::string &path)
{
    WavHeader header;
    const int handle = openWavFile(path, header);
    if (handle <= 0)
        return 0;
    std::vector<char> buffer(std::size_t(1) << 16);
    std::uint64_t sum = 0;
    for (;;) {
        const ssize_t got = ::read(handle, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        // Each successful read adds at least 1, so the sum is 0 only when nothing was read.
        sum += std::uint8_t(buffer[std::size_t(got) - 1]) + std::uint64_t(got);
    }
    closeWavFile(handle);
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const std::uint32_t seconds = 300;
    const QString wav = dir.filePath(QStringLiteral("track.wav"));
    if (!dir.isValid() || !writeMusic(wav, seconds)) {
        std::fprintf(stderr, "could not write the WAV file\n");
        return 1;
    }
    const std::string path = QFile::encodeName(wav).toStdString();
    std::uint64_t sink = 0;
    const double read = bestOf(5, [&] { sink += readAlone(path); });
    double gain = 0;
    const double measured = bestOf(3, [&] {
        const auto meter = loudness::measureWavFile(path);
        gain = meter ? loudness::replayGainOf(meter->result()).gain : 0;
    });
    std::printf("%u s of 16-bit stereo at 44.1 kHz (%.1f MB), read from the page cache\n", seconds,
                double(QFile(wav).size()) / 1e6);
    std::printf("%-44s %9.1f ms\n", "reading the WAV alone", read);
    std::printf("%-44s %9.1f ms   %6.2fx reading alone (target 1.5x)\n", "reading and measuring", measured,
                measured / read);
    // Seconds of audio over seconds of work: 300 s measured in 150 ms would print 2000x.
    std::printf("  track gain %s, %.0fx real time\n", loudness::gainText(gain).c_str(), seconds * 1000.0 / measured);

    // What the run does with each file anyway, for scale: lame at its
    // defaults on the first minute.
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (!lame.isEmpty()) {
        const QString minute = dir.filePath(QStringLiteral("minute.wav"));
        writeMusic(minute, 60);
        const double encode = bestOf(1, [&] {
            QProcess::execute(lame, {QStringLiteral("--quiet"), minute, dir.filePath(QStringLiteral("minute.mp3"))});
        });
        // Measured on the same one-minute file, so both times cover equal audio.
        const double measureMinute = bestOf(3, [&] {
            const auto meter = loudness::measureWavFile(QFile::encodeName(minute).toStdString());
            sink += meter ? meter->frames() : 0;
        });
        std::printf("%-44s %9.1f ms   the measure is %.3fx of it\n", "lame encoding one minute", encode,
                    measureMinute / encode);
    }
    // Using the sum here keeps the timed reads from being optimised away.
    return sink == 0 ? 1 : 0;
}
