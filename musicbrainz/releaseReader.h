#pragma once

#include "musicbrainz/discIdentity.h"
#include "musicbrainz/release.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace musicbrainz {

// What an answer of the disc id lookup gave: the releases that name the
// disc, or why there are none.
struct ReadResult {
    std::vector<Release> releases;
    std::string error; // empty when the answer was read; then releases may still be empty

    bool ok() const { return error.empty(); }
};

// Reads the JSON body of a 200 answer to the disc id lookup with
// inc=recordings+artist-credits+release-groups+genres (both its shapes: the disc id's own answer
// and the close matches by toc) into the releases of disc. A release names
// the medium that holds disc's id; a release found by the toc names the
// medium with the disc's track count (the closest in track lengths when
// several have it). A release that holds no such medium, or whose medium
// lacks a title or the disc's tracks, is left out; when every release is
// left out, or the body is no such answer, error says why and there are no
// releases.
ReadResult readDiscIdAnswer(const QByteArray &body, const DiscIdentity &disc);

} // namespace musicbrainz
