#include "cd/cdSettings.h"

#include "core/profile.h"
#include "support/profileFile.h"

#include <gtest/gtest.h>

namespace {

// A profile as an earlier session left it: every key of the CD page read,
// one-byte flags of the earlier form too.
TEST(CdSettings, ReadsEveryKeyOfTheProfile)
{
    ProfileFile file;
    file.write("[CD]\nGrabber=cdparanoia\nDrive=/dev/sr1\nTempDir=/tmp/grab/\nCustom=-Z\nSuperGrab=true\n"
               "Use%20CDDB=@ByteArray(\\x1)\nTitle=Rumours\nArtist=Fleetwood Mac\nComments=\"a, b\"\nCategory=rock\n"
               "[MP3]\nCustom=not this one\n");
    const Profile profile(file.path());
    CdSettings settings;
    cd::loadCdSettings(profile, settings);
    const CdSettings expected{QStringLiteral("cdparanoia"),
                              QStringLiteral("/dev/sr1"),
                              QStringLiteral("/tmp/grab/"),
                              QStringLiteral("-Z"),
                              true,
                              true,
                              QStringLiteral("Rumours"),
                              QStringLiteral("Fleetwood Mac"),
                              QStringLiteral("a, b"),
                              QStringLiteral("rock"),
                              {},
                              false};
    EXPECT_EQ(settings, expected);
    // A profile of before the read offsets and the eject option has neither.
    EXPECT_TRUE(settings.readOffsets.empty());
    EXPECT_FALSE(settings.ejectWhenDone);
}

// Each drive keeps its own read offset; entries that do not read (no drive,
// no number, out of range) are left out, the others stay.
TEST(CdSettings, ReadOffsetsAreKeptByDrive)
{
    ProfileFile file;
    file.write("[CD]\nRead%20offsets=6 /dev/sr0, -1164 /dev/sr1, 48 /home/me/My Discs/a.cue, x /dev/sr2, 7, "
               "5001 /dev/sr3, -5000 /dev/sr4\nEjectWhenDone=true\n");
    CdSettings settings;
    settings.readOffsets[QStringLiteral("/dev/old")] = 12;
    cd::loadCdSettings(Profile(file.path()), settings);
    const std::map<QString, int> expected{{QStringLiteral("/dev/sr0"), 6},
                                          {QStringLiteral("/dev/sr1"), -1164},
                                          {QStringLiteral("/home/me/My Discs/a.cue"), 48},
                                          {QStringLiteral("/dev/sr4"), -5000}};
    EXPECT_EQ(settings.readOffsets, expected);
    EXPECT_TRUE(settings.ejectWhenDone);
    EXPECT_EQ(cd::readOffsetOf(settings, QStringLiteral("/dev/sr1")), -1164);
    EXPECT_EQ(cd::readOffsetOf(settings, QStringLiteral("/dev/sr9")), 0);

    // Written back, a drive with offset 0 takes no entry; the rest read the same.
    settings.readOffsets[QStringLiteral("/dev/sr0")] = 0;
    {
        Profile profile(file.path());
        cd::saveCdSettings(profile, settings);
    }
    CdSettings back;
    cd::loadCdSettings(Profile(file.path()), back);
    settings.readOffsets.erase(QStringLiteral("/dev/sr0"));
    EXPECT_EQ(back, settings);
    EXPECT_FALSE(file.text().contains("/dev/sr0")) << file.text().constData();
}

// Missing, empty and mistyped keys keep the page's defaults.
TEST(CdSettings, WhatDoesNotReadKeepsTheDefaults)
{
    ProfileFile file;
    file.write("[CD]\nGrabber=\nSuperGrab=2\nUse%20CDDB=yes\nTitle=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n");
    const Profile profile(file.path());
    CdSettings defaults;
    defaults.grabber = QStringLiteral("cd-paranoia");
    defaults.title = QStringLiteral("Title");
    defaults.useCddb = true;
    CdSettings settings = defaults;
    cd::loadCdSettings(profile, settings);
    EXPECT_EQ(settings, defaults);
}

TEST(CdSettings, WrittenTypedAndReadBackTheSame)
{
    ProfileFile file;
    CdSettings settings;
    settings.grabber = QStringLiteral("cd-paranoia");
    settings.drive = QStringLiteral("/dev/cdrom");
    settings.superGrab = true;
    settings.title = QString::fromUtf8("Caf\xc3\xa9, live");
    settings.readOffsets = {{QStringLiteral("/dev/cdrom"), 667},
                            {QString::fromUtf8("/m\xc3\xa9"
                                               "dia/x, y.cue"),
                             -30}};
    settings.ejectWhenDone = true;
    {
        Profile profile(file.path());
        cd::saveCdSettings(profile, settings);
    }
    const QByteArray text = file.text();
    for (const char *line : {"[CD]\n", "Grabber=cd-paranoia\n", "Drive=/dev/cdrom\n", "SuperGrab=true\n",
                             "Use%20CDDB=false\n", "Title=\"Caf\xc3\xa9, live\"\n", "EjectWhenDone=true\n"})
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.constData();
    // Empty texts are not stored.
    for (const char *key : {"TempDir=", "Custom=", "Artist=", "Comments=", "Category="})
        EXPECT_FALSE(text.contains(key)) << key;
    CdSettings back;
    cd::loadCdSettings(Profile(file.path()), back);
    EXPECT_EQ(back, settings);
}

} // namespace
