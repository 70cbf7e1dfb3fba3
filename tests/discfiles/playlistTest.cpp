/*
 * Checks the text that playlistText builds for an extended M3U playlist: a header line, then an
 * #EXTINF line and a path for each entry. One test creates real files and resolves the written
 * paths back to them from the playlist's folder. The other uses made-up paths and looks at line
 * breaks inside names.
 */
#include "discfiles/playlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The playlist's paths, read as a player reads them (relative to the
// playlist's folder), are the files.
TEST(Playlist, PathsResolveToTheFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("Band/Album")) && root.mkpath(QStringLiteral("Other")));
    const QStringList files = {root.filePath(QStringLiteral("Band/Album/01 One.mp3")),
                               root.filePath(QStringLiteral("Band/Album/02 Zwei, \"zwo\".mp3")),
                               root.filePath(QStringLiteral("Other/03 #3.mp3"))};
    // The files have to exist: canonicalFilePath returns an empty string for a missing file, so
    // without them both lists below would hold empty strings and match whatever paths were
    // written.
    for (const QString &file : files) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    const QString playlist = root.filePath(QStringLiteral("Band/Album/Album.m3u8"));
    // The third entry has no artist and a length of -1: the " - " goes away with the artist, and
    // -1 is written as it is.
    const QString text =
        discfiles::playlistText(playlist, {{files[0], 253, QStringLiteral("Band"), QStringLiteral("One")},
                                           {files[1], 61, QStringLiteral("Band"), QStringLiteral("Zwei")},
                                           {files[2], -1, {}, QStringLiteral("Three")}});
    EXPECT_EQ(text, QStringLiteral("#EXTM3U\n"
                                   "#EXTINF:253,Band - One\n"
                                   "01 One.mp3\n"
                                   "#EXTINF:61,Band - Zwei\n"
                                   "02 Zwei, \"zwo\".mp3\n"
                                   "#EXTINF:-1,Three\n"
                                   "../../Other/03 #3.mp3\n"));
    QStringList resolved;
    // A '#' counts only at the start of a line, so "../../Other/03 #3.mp3" is kept as a path.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1Char('#')))
            resolved.append(QFileInfo(QFileInfo(playlist).dir().filePath(line)).canonicalFilePath());
    QStringList expected;
    for (const QString &file : files)
        expected.append(QFileInfo(file).canonicalFilePath());
    EXPECT_EQ(resolved, expected);
}

TEST(Playlist, NamesStayOnTheirLine)
{
    EXPECT_EQ(discfiles::playlistText(QStringLiteral("/m/a.m3u8"), {{QStringLiteral("/m/x.mp3"), 5,
                                                                     QStringLiteral("A\nB"), QStringLiteral("C\rD")}}),
              QStringLiteral("#EXTM3U\n#EXTINF:5,A B - C D\nx.mp3\n"));
}
