/*
 * Saves a WAV list through a Profile into a temporary settings file and loads it again through a
 * second Profile, so what is compared has passed through the file's text.
 */
#include "wav/wavSettings.h"

#include "core/profile.h"
#include "support/profileFile.h"

#include <gtest/gtest.h>

namespace {

TEST(WavSettings, TheListComesBackByteForByte)
{
    ProfileFile file;
    WavSettings settings;
    // The comma must not split a name in two, and the lone byte 0xE9 is not valid UTF-8, so a
    // detour through decoded text would change it.
    settings.files = {QByteArray("/music/one.wav"), QByteArray("/music/two, three.wav"),
                      QByteArray("/music/caf\xe9.wav")};
    {
        Profile profile(file.path());
        wav::saveWavSettings(profile, settings);
    }
    EXPECT_TRUE(file.text().contains("[WAV]\nWavList=")) << file.text().constData();
    WavSettings back;
    wav::loadWavSettings(Profile(file.path()), back);
    EXPECT_EQ(back, settings);
}

TEST(WavSettings, AnEarlierListAndAnEmptyOne)
{
    ProfileFile file;
    // An earlier version's NUL-separated list.
    file.write("[WAV]\nWavList=@ByteArray(/a.wav\\0/b.wav\\0)\n");
    WavSettings settings;
    wav::loadWavSettings(Profile(file.path()), settings);
    // The NUL after the last name ends it and adds no empty third entry.
    EXPECT_EQ(settings.files, (std::vector<QByteArray>{"/a.wav", "/b.wav"}));
    {
        Profile profile(file.path());
        wav::saveWavSettings(profile, WavSettings{});
    }
    EXPECT_FALSE(Profile(file.path()).contains("WAV", "WavList")) << "an emptied list deletes its key";
}

} // namespace
