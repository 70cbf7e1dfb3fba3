/*
 * Checks that the MP3 options go from a profile's [MP3] section into an Mp3Settings and back
 * without loss, and what becomes of missing, malformed or overlong values. Each test writes a
 * profile text or saves a struct, loads it with loadMp3Settings and mostly compares whole structs,
 * so a change to an unrelated option shows up as well. Loading works on the struct passed in: a
 * value that can't be used leaves what the struct already held, so a fresh struct yields the
 * defaults.
 */
#include "tools/mp3Settings.h"

#include "core/profile.h"
#include "support/profileFile.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(Mp3Settings, ANewProfileGivesTheDefaults)
{
    ProfileFile file;
    Mp3Settings settings;
    tools::loadMp3Settings(Profile(file.path()), settings);
    EXPECT_EQ(settings.bitrate, QStringLiteral("128"));
    EXPECT_TRUE(settings.lowPriority);
    EXPECT_FALSE(settings.highQuality);
    EXPECT_FALSE(settings.removeDeselect);
    // One encoder per core as Qt counts them, so the expected number depends on the machine.
    EXPECT_EQ(settings.encodersAtOnce, std::max(1, QThread::idealThreadCount()));
    EXPECT_FALSE(settings.showToolWindows) << "the Tool output window opens on demand";
    EXPECT_TRUE(settings.id3v2Tag);
    // What a disc's files get beside them and in their tags: all but the
    // WAV list as one album.
    EXPECT_TRUE(settings.writeLogAndCue);
    EXPECT_TRUE(settings.writePlaylist);
    EXPECT_TRUE(settings.replayGainTags);
    EXPECT_FALSE(settings.wavListAsAlbum);
    EXPECT_TRUE(settings.coverArt);
}

// Each option of the rip and its files under its own key, read back typed;
// a profile that has only some keeps the others' defaults.
TEST(Mp3Settings, TheFileOptionsEachUnderTheirKey)
{
    // Pointers to members let one loop read, flip and compare every option in the table.
    const struct {
        const char *key;
        bool Mp3Settings::*value;
    } options[] = {{"WriteLogAndCue", &Mp3Settings::writeLogAndCue},
                   {"WritePlaylist", &Mp3Settings::writePlaylist},
                   {"ReplayGain", &Mp3Settings::replayGainTags},
                   {"WavListAlbum", &Mp3Settings::wavListAsAlbum},
                   {"CoverArt", &Mp3Settings::coverArt}};
    for (const auto &option : options) {
        const Mp3Settings defaults;
        ProfileFile file;
        // Writes the opposite of the default, since a key that was ignored would otherwise go
        // unnoticed: WavListAlbum is false by default, so its line says true.
        file.write(QByteArray("[MP3]\n") + option.key + (defaults.*option.value ? "=false\n" : "=true\n"));
        Mp3Settings settings;
        tools::loadMp3Settings(Profile(file.path()), settings);
        Mp3Settings expected;
        expected.*option.value = !(defaults.*option.value);
        EXPECT_EQ(settings, expected) << option.key;

        ProfileFile written;
        {
            // The inner block ends the Profile before the file is read, so the check doesn't
            // depend on when a save reaches the disk.
            Profile profile(written.path());
            tools::saveMp3Settings(profile, settings);
        }
        EXPECT_TRUE(written.text().contains(QByteArray(option.key) + (settings.*option.value ? "=true\n" : "=false\n")))
            << written.text().constData();
        Mp3Settings back;
        tools::loadMp3Settings(Profile(written.path()), back);
        EXPECT_EQ(back, settings) << option.key;
    }
}

TEST(Mp3Settings, StoredValuesAreKept)
{
    ProfileFile file;
    // Every value differs from its default where the machine allows it; one encoder is within
    // range on any number of cores, and "192k" must keep its suffix.
    file.write("[MP3]\nEncoder=Lame best\nBitrate=192k\nHighQuality=true\nLowPriority=false\nMP3Dir=/music/mp3\n"
               "Custom=--preset extreme\nRemoveDeSelect=true\nEncoders=1\nShowToolWindows=true\nID3v2=false\n");
    Mp3Settings settings;
    tools::loadMp3Settings(Profile(file.path()), settings);
    Mp3Settings expected;
    expected.encoder = QStringLiteral("Lame best");
    expected.bitrate = QStringLiteral("192k");
    expected.highQuality = true;
    expected.lowPriority = false;
    expected.mp3Directory = QStringLiteral("/music/mp3");
    expected.custom = QStringLiteral("--preset extreme");
    expected.removeDeselect = true;
    expected.encodersAtOnce = 1;
    expected.showToolWindows = true;
    expected.id3v2Tag = false;
    EXPECT_EQ(settings, expected);
}

// A bitrate outside the list's 8 to 320, a count of encoders outside 1 to
// the cores and a flag of another form read as the defaults.
TEST(Mp3Settings, ValuesOutOfRangeReadAsTheDefaults)
{
    // Both ends of the range are included, 8 and 320, while 321 falls back. "Default" is a valid
    // word, though "fast" is not.
    const struct {
        const char *bitrate;
        const char *read;
    } bitrates[] = {{"99999", "128"}, {"4", "128"},   {"0", "128"},   {"-96", "128"},         {"fast", "128"},
                    {"8", "8"},       {"320", "320"}, {"321", "128"}, {"Default", "Default"}, {"", "128"}};
    for (const auto &c : bitrates) {
        ProfileFile file;
        // Zero encoders is below the range, and "1" is not accepted as a flag, so ShowToolWindows
        // stays false.
        file.write(QByteArray("[MP3]\nBitrate=") + c.bitrate + "\nEncoders=0\nShowToolWindows=1\n");
        Mp3Settings settings;
        tools::loadMp3Settings(Profile(file.path()), settings);
        EXPECT_EQ(settings.bitrate, QString::fromLatin1(c.read)) << c.bitrate;
        EXPECT_EQ(settings.encodersAtOnce, Mp3Settings::maxEncodersAtOnce());
        EXPECT_FALSE(settings.showToolWindows);
    }
    ProfileFile file;
    file.write(QByteArray("[MP3]\nEncoders=") + QByteArray::number(Mp3Settings::maxEncodersAtOnce() + 1) + "\n");
    Mp3Settings settings;
    // Set beforehand to show that a rejected count leaves the struct's own value: the result is 1,
    // not the number of cores.
    settings.encodersAtOnce = 1;
    tools::loadMp3Settings(Profile(file.path()), settings);
    EXPECT_EQ(settings.encodersAtOnce, 1);
}

TEST(Mp3Settings, WrittenTypedWithTextsCutTo511Bytes)
{
    ProfileFile file;
    Mp3Settings settings;
    settings.encoder = QStringLiteral("Lame fast");
    settings.custom = QString(300, QChar(0xE9)); // 600 bytes of UTF-8
    {
        Profile profile(file.path());
        tools::saveMp3Settings(profile, settings);
    }
    const QByteArray text = file.text();
    for (const char *line : {"Encoder=Lame fast\n", "Bitrate=128\n", "LowPriority=true\n", "ShowToolWindows=false\n",
                             "ID3v2=true\n", "RemoveDeSelect=false\n"})
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.constData();
    EXPECT_FALSE(text.contains("MP3Dir=")) << "an empty text is not stored";
    Mp3Settings back;
    tools::loadMp3Settings(Profile(file.path()), back);
    // The cut falls on a whole character: at two bytes each, 255 characters make 510 bytes, and a
    // 256th would need 512.
    EXPECT_EQ(back.custom, QString(255, QChar(0xE9)));
    // Restores the uncut text so that the comparison covers all the other fields.
    back.custom = settings.custom;
    EXPECT_EQ(back, settings);
}

} // namespace
