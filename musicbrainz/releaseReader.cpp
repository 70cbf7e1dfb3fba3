#include "musicbrainz/releaseReader.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdlib>
#include <limits>
#include <optional>

namespace musicbrainz {

namespace {

// A text of the answer. A NUL ("\u0000" in JSON) would end the text early
// in the list and split it into two values in a tag: it goes.
std::string text(const QJsonValue &value)
{
    if (!value.isString())
        return {};
    std::string text = value.toString().toStdString();
    std::erase(text, '\0');
    return text;
}

// The artist credit as printed: every credited name followed by its join
// phrase, such as "Queen & David Bowie"; and the credited artists' ids.
struct Credit {
    std::string name;
    std::vector<std::string> artistIds;
    bool present = false;
};

Credit creditOf(const QJsonValue &value)
{
    Credit credit;
    if (!value.isArray())
        return credit;
    credit.present = true;
    for (const QJsonValue &part : value.toArray()) {
        const QJsonObject object = part.toObject();
        const QJsonObject artist = object.value(QLatin1String("artist")).toObject();
        std::string name = text(object.value(QLatin1String("name")));
        if (name.empty())
            name = text(artist.value(QLatin1String("name")));
        credit.name += name + text(object.value(QLatin1String("joinphrase")));
        const std::string id = text(artist.value(QLatin1String("id")));
        if (!id.empty())
            credit.artistIds.push_back(id);
    }
    return credit;
}

bool holdsDisc(const QJsonObject &medium, const std::string &discId)
{
    for (const QJsonValue &disc : medium.value(QLatin1String("discs")).toArray())
        if (text(disc.toObject().value(QLatin1String("id"))) == discId)
            return true;
    return false;
}

int trackCountOf(const QJsonObject &medium)
{
    const QJsonValue tracks = medium.value(QLatin1String("tracks"));
    if (tracks.isArray())
        return int(tracks.toArray().size());
    return medium.value(QLatin1String("track-count")).toInt(-1);
}

// How far the medium's track lengths are from the disc's, in milliseconds;
// a track without a length counts as no difference.
long long lengthDistance(const QJsonObject &medium, const DiscIdentity &disc)
{
    long long distance = 0;
    const QJsonArray tracks = medium.value(QLatin1String("tracks")).toArray();
    for (int i = 0; i < int(tracks.size()); ++i) {
        const int length = tracks[i].toObject().value(QLatin1String("length")).toInt(0);
        if (length > 0)
            distance += std::llabs(length - (long long)(disc.trackFrames(i)) * 1000 / 75);
    }
    return distance;
}

// The medium that is the disc, and whether its disc id said so.
std::optional<int> discMedium(const QJsonArray &media, const DiscIdentity &disc, bool &byDiscId)
{
    for (int i = 0; i < int(media.size()); ++i)
        if (holdsDisc(media[i].toObject(), disc.discId)) {
            byDiscId = true;
            return i;
        }
    byDiscId = false;
    std::optional<int> best;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (int i = 0; i < int(media.size()); ++i) {
        const QJsonObject medium = media[i].toObject();
        if (trackCountOf(medium) != disc.trackCount())
            continue;
        const long long distance = lengthDistance(medium, disc);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The genre of the most votes among "genres" (the first of them on a tie);
// empty when there is none.
std::string topGenre(const QJsonValue &genres)
{
    std::string best;
    long long bestCount = std::numeric_limits<long long>::min();
    for (const QJsonValue &value : genres.toArray()) {
        const QJsonObject genre = value.toObject();
        std::string name = text(genre.value(QLatin1String("name")));
        const auto count = static_cast<long long>(genre.value(QLatin1String("count")).toDouble(0));
        if (!name.empty() && count > bestCount) {
            best = std::move(name);
            bestCount = count;
        }
    }
    return best;
}

std::string lowerCase(const QJsonValue &value)
{
    return value.isString() ? value.toString().toLower().toStdString() : std::string();
}

// The release, or why it cannot name the disc.
std::optional<Release> releaseOf(const QJsonObject &object, const DiscIdentity &disc, std::string &problem)
{
    Release release;
    release.id = text(object.value(QLatin1String("id")));
    release.title = text(object.value(QLatin1String("title")));
    if (release.id.empty() || release.title.empty()) {
        problem = QCoreApplication::translate("MusicBrainz", "A release without an id or a title").toStdString();
        return std::nullopt;
    }
    const QJsonObject group = object.value(QLatin1String("release-group")).toObject();
    release.releaseGroupId = text(group.value(QLatin1String("id")));
    release.type = lowerCase(group.value(QLatin1String("primary-type")));
    release.status = lowerCase(object.value(QLatin1String("status")));
    release.genre = topGenre(object.value(QLatin1String("genres")));
    if (release.genre.empty())
        release.genre = topGenre(group.value(QLatin1String("genres")));
    const Credit credit = creditOf(object.value(QLatin1String("artist-credit")));
    release.artist = credit.name;
    release.artistIds = credit.artistIds;
    release.date = text(object.value(QLatin1String("date")));
    if (release.date.size() >= 4 && release.date.find_first_not_of("0123456789") >= 4)
        release.year = release.date.substr(0, 4);
    release.country = text(object.value(QLatin1String("country")));

    const QJsonArray media = object.value(QLatin1String("media")).toArray();
    for (const QJsonValue &medium : media)
        release.formats.push_back(text(medium.toObject().value(QLatin1String("format"))));
    bool byDiscId = false;
    const std::optional<int> index = discMedium(media, disc, byDiscId);
    if (!index) {
        problem = QCoreApplication::translate("MusicBrainz", "Release %1 has no medium of %2 tracks")
                      .arg(QString::fromStdString(release.id), QString::number(disc.trackCount()))
                      .toStdString();
        return std::nullopt;
    }
    const QJsonObject medium = media[*index].toObject();
    release.discIdMatched = byDiscId;
    // A release only like the disc does not hold its id.
    if (byDiscId)
        release.discId = disc.discId;
    release.discCount = int(media.size());
    // A position outside the release's media says nothing: the medium's
    // place in the list does.
    release.discNumber = medium.value(QLatin1String("position")).toInt(*index + 1);
    if (release.discNumber < 1 || release.discNumber > release.discCount)
        release.discNumber = *index + 1;
    release.mediumTitle = text(medium.value(QLatin1String("title")));

    const QJsonArray tracks = medium.value(QLatin1String("tracks")).toArray();
    if (int(tracks.size()) != disc.trackCount()) {
        problem = QCoreApplication::translate("MusicBrainz", "Release %1 lists %2 tracks of %3")
                      .arg(QString::fromStdString(release.id), QString::number(tracks.size()),
                           QString::number(disc.trackCount()))
                      .toStdString();
        return std::nullopt;
    }
    for (int i = 0; i < int(tracks.size()); ++i) {
        const QJsonObject track = tracks[i].toObject();
        const QJsonObject recording = track.value(QLatin1String("recording")).toObject();
        TrackName name;
        name.discTrack = disc.firstTrack + i;
        name.position = track.value(QLatin1String("position")).toInt(i + 1);
        name.title = text(track.value(QLatin1String("title")));
        if (name.title.empty())
            name.title = text(recording.value(QLatin1String("title")));
        if (name.title.empty()) {
            problem = QCoreApplication::translate("MusicBrainz", "Release %1 has a track without a title")
                          .arg(QString::fromStdString(release.id))
                          .toStdString();
            return std::nullopt;
        }
        // The credit printed on the release for the track; the recording's
        // when the track has none.
        Credit trackCredit = creditOf(track.value(QLatin1String("artist-credit")));
        if (!trackCredit.present)
            trackCredit = creditOf(recording.value(QLatin1String("artist-credit")));
        if (trackCredit.name != release.artist)
            name.artist = trackCredit.name;
        name.artistIds = trackCredit.present ? trackCredit.artistIds : release.artistIds;
        name.trackId = text(track.value(QLatin1String("id")));
        name.recordingId = text(recording.value(QLatin1String("id")));
        name.lengthMs = track.value(QLatin1String("length")).toInt(0);
        release.tracks.push_back(std::move(name));
    }
    return release;
}

} // namespace

// The answer to GET /ws/2/discid/<id>?toc=...&cdstubs=no&inc=recordings+artist-credits+release-groups+genres&fmt=json,
// cut to what is read (a close match by toc has "release-count" and
// "releases" at the top and no "discs" in its media):
//
// {"id": "JRhWYyVaw1IBLM5dyUDJD.sRgAA-", "sectors": 5040, "offset-count": 3, "offsets": [150, 310, 385],
//  "releases": [{
//   "id": "a1b2c3d4-0000-4000-8000-000000000001", "title": "Drei Töne", "status": "Official",
//   "release-group": {"id": "f0000000-0000-4000-8000-0000000000ff", "primary-type": "Album",
//                     "genres": [{"name": "folk", "count": 2}, ...]},
//   "genres": [{"id": "...", "name": "electronic", "count": 3}, {"name": "ambient", "count": 1}],
//   "date": "2004-03-15", "country": "DE",
//   "artist-credit": [{"name": "Anna", "joinphrase": " & ",
//                      "artist": {"id": "a0000000-0000-4000-8000-00000000000a", "name": "Anna"}},
//                     {"name": "Ben", "joinphrase": "",
//                      "artist": {"id": "b0000000-0000-4000-8000-00000000000b", "name": "Ben"}}],
//   "media": [{"position": 1, "format": "CD", "title": "", "track-count": 3,
//              "discs": [{"id": "JRhWYyVaw1IBLM5dyUDJD.sRgAA-", "sectors": 5040}],
//              "tracks": [{"id": "t1", "position": 1, "number": "1", "title": "Eins", "length": 2133,
//                          "artist-credit": [...as the release's...],
//                          "recording": {"id": "r1", "title": "Eins"}},
//                         {"id": "t2", "position": 2, "number": "2", "title": "Zwei", "length": 1000,
//                          "artist-credit": [{"name": "Cleo", "joinphrase": "",
//                                             "artist": {"id": "c0000000-0000-4000-8000-00000000000c"}}],
//                          "recording": {"id": "r2", "title": "Zwei"}},
//                         ...]}]}]}
ReadResult readDiscIdAnswer(const QByteArray &body, const DiscIdentity &disc)
{
    ReadResult result;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.error = QCoreApplication::translate("MusicBrainz", "The answer is not JSON (%1 at byte %2)")
                           .arg(parseError.errorString(), QString::number(parseError.offset))
                           .toStdString();
        return result;
    }
    const QJsonValue releases = document.object().value(QLatin1String("releases"));
    if (!document.isObject() || !releases.isArray()) {
        result.error = QCoreApplication::translate("MusicBrainz", "The answer lists no releases").toStdString();
        return result;
    }
    std::string firstProblem;
    for (const QJsonValue &value : releases.toArray()) {
        std::string problem =
            QCoreApplication::translate("MusicBrainz", "A release that is not an object").toStdString();
        std::optional<Release> release = value.isObject() ? releaseOf(value.toObject(), disc, problem) : std::nullopt;
        if (release)
            result.releases.push_back(std::move(*release));
        else if (firstProblem.empty())
            firstProblem = problem;
    }
    if (result.releases.empty() && !firstProblem.empty())
        result.error = firstProblem;
    return result;
}

} // namespace musicbrainz
