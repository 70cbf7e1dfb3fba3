#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

// Where the Cover Art Archive keeps a release's front cover: its 500-pixel
// thumbnail at /release/<mbid>/front-500, answered by a redirect to the
// image; for a release without its own, the release group's at
// /release-group/<mbid>/front-500.
namespace cover {

inline constexpr const char *kCoverArtServer = "https://coverartarchive.org";

// Whether the text is a MusicBrainz id: a UUID of 32 hexadecimal digits in
// the groups 8-4-4-4-12, nothing before or after. Only such a text goes into
// a request path.
bool isMusicBrainzId(QStringView text);

// The paths to ask, in order: the release's front cover, then the release
// group's. An id that is no MusicBrainz id gives no path; ids are written
// in small letters.
QStringList coverArtPaths(QStringView releaseId, QStringView releaseGroupId);

// The server (the setting "Cover art server", an http or https address
// without query, say "https://coverartarchive.org") with the path; an
// invalid URL when the server is none.
QUrl coverArtUrl(const QString &server, const QString &path);

} // namespace cover
