// Any bytes a MusicBrainz server or a proxy may send as the body of a disc id
// answer: the reader ends, and what it gives back holds what a release of
// the disc must (an id, a title, a medium of the release, no more tracks
// than the disc has; the disc's id only from a release that holds it; status
// and type in lower case; no NUL in the genre), or an error and nothing.
#include "fuzzInput.h"
#include "musicbrainz/releaseReader.h"

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const musicbrainz::DiscIdentity disc = musicbrainz::discIdentityOf(1, 3, {150, 310, 385}, 5040);
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const musicbrainz::ReadResult result = musicbrainz::readDiscIdAnswer(body, disc);
    check(result.ok() || result.releases.empty());
    for (const musicbrainz::Release &release : result.releases) {
        check(!release.id.empty() && !release.title.empty());
        check(release.discNumber >= 1 && release.discNumber <= release.discCount);
        check(release.tracks.size() <= 3);
        check(release.discId == (release.discIdMatched ? disc.discId : std::string()));
        for (const std::string *text : {&release.status, &release.type})
            check(std::none_of(text->begin(), text->end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
        check(release.genre.find('\0') == std::string::npos);
    }
    return 0;
}
