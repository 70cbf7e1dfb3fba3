#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

struct DiscNames;

// The front cover of a disc MusicBrainz named, from the Cover Art Archive:
// the release's 500-pixel front, else its release group's, fetched once
// through the program's HTTP client (its User-Agent, proxy, timeout and
// Cancel; the archive's redirect to the image followed), bounded in size and
// taken only when it is a whole JPEG or PNG image.
struct CoverFetchRequest {
    QString server;   // the setting "Cover art server"; empty: no cover is asked for
    QString proxyUrl; // the CDDB page's "Proxy URL"; empty for none
    QString email;    // the contact of the User-Agent
    std::chrono::milliseconds timeout{30000};
    bool trace = false;
    std::function<bool()> cancelled; // asked while a request waits
};

struct CoverFetchResult {
    QByteArray image; // the image file's bytes as served; empty when there is none
    // Why there is none, in words for the status line ("the Cover Art
    // Archive has no front cover of this release"); empty with an image, and
    // after a Cancel.
    QString missing;
    bool cancelled = false;
};

// The disc's front cover. A disc the names do not give MusicBrainz ids for
// asks nothing. A 404 for the release's cover asks for the group's; an
// answer that is no image, too large, a timeout or a failure ends the
// fetch.
CoverFetchResult fetchFrontCover(const DiscNames &names, const CoverFetchRequest &request);
