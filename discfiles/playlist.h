#pragma once

#include <QString>
#include <vector>

namespace discfiles {

struct PlaylistEntry {
    QString path;     // the file, absolute or relative to the current folder
    int seconds = -1; // its length; -1 when unknown
    QString artist;
    QString title;
};

// The %l.m3u8 beside the files: #EXTM3U, then per file an #EXTINF line with
// its length and "artist - title" (the title alone without an artist) and
// its path relative to the folder of playlistPath, with forward slashes.
QString playlistText(const QString &playlistPath, const std::vector<PlaylistEntry> &entries);

} // namespace discfiles
