// Sixteen WAV files through the main window with four encoders and the real
// lame: the WAV list's Progress column and the bar beside the status line
// follow the run to its end.
#include "app/windowRunFixture.h"
#include "wav/ui/wavPage.h"

#include <QProgressBar>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

namespace {

class ParallelWindow : public runtest::WindowRunFixture {};

TEST_F(ParallelWindow, ProgressColumnAndBarFollowTheRun)
{
    ASSERT_NO_FATAL_FAILURE(openWithShippedTools(QStringLiteral("LAME MP3 (CBR)"), {"lame"}));
    setEncodersAtOnce(4);
    QStringList inputs;
    for (int i = 0; i < 16; ++i)
        inputs << addWavFile(QStringLiteral("file %1.wav").arg(i, 2, 10, QLatin1Char('0')), 4);

    wav::WavPage *wav = client_->wavPage();
    std::set<QString> texts; // every text the column showed
    std::vector<int> values; // every value of the bar
    QProgressBar *bar = client_->progressBar();
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&values](int value) { values.push_back(value); });
    QObject::connect(&client_->conversion().job(), &conversion::ConversionJob::fileChanged, wav,
                     [&](const conversion::RunFile &file, conversion::FileStep, int) {
                         texts.insert(wav->progress(QString::fromStdString(file.wavFile)));
                     });

    convert(120000);

    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? std::string() : errors_.front().toStdString());
    EXPECT_TRUE(texts.count(QStringLiteral("Encoding"))) << "the start of an encode";
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString &t) {
        return t.startsWith(QLatin1String("Encoding ")) && t.endsWith(QLatin1Char('%'));
    })) << "no percentage from lame";
    for (const QString &input : inputs)
        EXPECT_EQ(wav->progress(input), QStringLiteral("done")) << input.toStdString();

    ASSERT_FALSE(values.empty());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GT(values.size(), 4u) << "the bar did not move along";
    EXPECT_EQ(bar->value(), 1000);
    EXPECT_TRUE(bar->isVisible() || !client_->isVisible());
    EXPECT_TRUE(bar->text().startsWith(QLatin1String("16 of 16 files, "))) << bar->text().toStdString();

    // The 16 files, and no playlist: the WAV list is no album unless it is
    // said to be one.
    ASSERT_EQ(dirEntries(mp3Dir()).size(), 16) << dirEntries(mp3Dir()).join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(dirEntries(mp3Dir()).contains(QStringLiteral("playlist.m3u8")));
    for (const QString &name : dirEntries(mp3Dir()).filter(QStringLiteral(".mp3"))) {
        const QByteArray mp3 = readFile(mp3Dir() + QLatin1Char('/') + name);
        ASSERT_GT(mp3.size(), 10000) << name.toStdString();
        // The ID3v2 tag of its ReplayGain values, then an MPEG audio frame.
        ASSERT_EQ(mp3.left(3), QByteArray("ID3")) << name.toStdString();
        const int tagSize =
            10 + ((mp3.at(6) & 0x7F) << 21 | (mp3.at(7) & 0x7F) << 14 | (mp3.at(8) & 0x7F) << 7 | (mp3.at(9) & 0x7F));
        EXPECT_TRUE(mp3.left(tagSize).contains("REPLAYGAIN_TRACK_GAIN")) << name.toStdString();
        EXPECT_EQ(quint8(mp3.at(tagSize)), 0xFF) << name.toStdString();
    }
}

} // namespace
