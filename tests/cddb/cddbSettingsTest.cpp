#include "cddb/cddbSettings.h"

#include "core/profile.h"
#include "support/profileFile.h"

#include <gtest/gtest.h>

namespace {

TEST(CddbSettings, ANewProfileGivesTheDefaults)
{
    ProfileFile file;
    CddbSettings settings;
    cddb::loadCddbSettings(Profile(file.path()), settings);
    EXPECT_EQ(settings, CddbSettings{});
    EXPECT_EQ(settings.format, "%k-%t");
    EXPECT_EQ(settings.fallbackFormat, "%l_%k");
    EXPECT_EQ(settings.musicBrainzServer, "https://musicbrainz.org");
    // A new user gets names without setting anything up.
    EXPECT_TRUE(settings.useMusicBrainz);
    EXPECT_EQ(settings.accurateRipServer, "http://www.accuraterip.com");
    EXPECT_EQ(settings.coverArtServer, "https://coverartarchive.org");
}

// An existing profile keeps "Use MusicBrainz" as it stored it.
TEST(CddbSettings, AStoredMusicBrainzChoiceIsKept)
{
    for (const bool stored : {false, true}) {
        ProfileFile file;
        file.write(QByteArray("[CDDB]\nUse%20MusicBrainz=") + (stored ? "true" : "false") + "\n");
        CddbSettings settings;
        cddb::loadCddbSettings(Profile(file.path()), settings);
        EXPECT_EQ(settings.useMusicBrainz, stored);
    }
}

// The lists with their selections, an earlier version's bitmap among them.
TEST(CddbSettings, ReadsTheListsAndTheFields)
{
    ProfileFile file;
    file.write("[CDDB]\nServers=a.example:888, b.example:8880, c.example:888\nSelected%20servers=0, 2, 7\n"
               "HTTP%20servers=http://h.example/~cddb/cddb.cgi\nSelected%20HTTP%20servers=@ByteArray(\\x1)\n"
               "Format=%a - %t\nFallback%20format=\nProxy=http://proxy:3128\nE-Mail=me@example.org\n"
               "Use%20HTTP=true\nTry%20All=yes\nUse%20MusicBrainz=false\nMusicBrainz%20server=http://127.0.0.1:5000\n"
               "AccurateRip%20server=http://127.0.0.1:5001\nCover%20art%20server=http://127.0.0.1:5002/caa\n");
    CddbSettings settings;
    cddb::loadCddbSettings(Profile(file.path()), settings);
    CddbSettings expected;
    expected.servers = {{"a.example:888", true}, {"b.example:8880", false}, {"c.example:888", true}};
    expected.httpServers = {{"http://h.example/~cddb/cddb.cgi", true}};
    expected.format = "%a - %t";
    expected.proxy = "http://proxy:3128";
    expected.email = "me@example.org";
    expected.useHttp = true;
    expected.tryAll = false; // "yes" is no flag
    expected.useMusicBrainz = false;
    expected.musicBrainzServer = "http://127.0.0.1:5000";
    expected.accurateRipServer = "http://127.0.0.1:5001";
    expected.coverArtServer = "http://127.0.0.1:5002/caa";
    EXPECT_EQ(settings, expected);
}

TEST(CddbSettings, WrittenTypedAndAnEmptiedListDeletesItsKeys)
{
    ProfileFile file;
    CddbSettings settings;
    settings.servers = {{"a.example:888", false}, {"b.example:888", true}};
    settings.email = "me@example.org";
    {
        Profile profile(file.path());
        cddb::saveCddbSettings(profile, settings);
    }
    const QByteArray text = file.text();
    for (const char *line :
         {"Servers=a.example:888, b.example:888\n", "Selected%20servers=1\n", "Format=%k-%t\n",
          "Fallback%20format=%l_%k\n", "E-Mail=me@example.org\n", "Use%20HTTP=false\n", "Try%20All=false\n",
          "Use%20MusicBrainz=true\n", "MusicBrainz%20server=https://musicbrainz.org\n",
          "AccurateRip%20server=http://www.accuraterip.com\n", "Cover%20art%20server=https://coverartarchive.org\n"})
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.constData();
    EXPECT_FALSE(text.contains("HTTP%20servers")) << text.constData();
    CddbSettings back;
    cddb::loadCddbSettings(Profile(file.path()), back);
    EXPECT_EQ(back, settings);

    settings.servers.clear();
    {
        Profile profile(file.path());
        cddb::saveCddbSettings(profile, settings);
    }
    const Profile profile(file.path());
    EXPECT_FALSE(profile.contains("CDDB", "Servers"));
    EXPECT_FALSE(profile.contains("CDDB", "Selected servers"));
}

} // namespace
