/*
 * Brings a CDDB record, a MusicBrainz release or CD-Text into the one DiscNames form, and writes
 * the line that offers a release for choice. Each discNamesOf starts from an empty DiscNames and
 * sets its source first; fields the source cannot fill keep their defaults. Tracks are stored by
 * position in the disc's track table, not by track number, so the overloads that match by number
 * convert it.
 */
#include "names/discNames.h"

#include "cd/cdText.h"
#include "cd/discToc.h"
#include "cddb/discInfo.h"
#include "musicbrainz/release.h"

#include <QCoreApplication>

// Falls back to the album artist both when the index has no entry and when the entry's artist is
// empty, so any index may be asked.
std::string DiscNames::trackArtist(std::size_t index) const
{
    const Track *entry = track(index);
    return entry && !entry->artist.empty() ? entry->artist : artist;
}

DiscNames discNamesOf(const DiscInfo &disc, const CddbMatch &match, const std::string &server)
{
    DiscNames names;
    names.source = DiscNames::Source::Cddb;
    names.server = server;
    names.artist = disc.artist.value_or(std::string());
    names.title = disc.title.value_or(std::string());
    names.year = disc.year.value_or(std::string());
    // An absent text becomes an empty string, not an unset optional, so a CDDB record does set the
    // comment field, while the other two sources leave it unset.
    names.comment = disc.extendedData.value_or(std::string());
    names.category = match.category;
    names.genre = disc.genre;
    // Up to the last track the record names; the list asks by index.
    std::size_t count = 0;
    // Keeps the last index that has a title or a comment, so gaps stay as empty entries and the
    // unnamed tail is cut: with five tracks of which only the first and third have a title, count
    // ends at 3.
    for (std::size_t i = 0; i < disc.tracks.size(); ++i)
        if (disc.tracks[i].title || disc.tracks[i].extendedData)
            count = i + 1;
    names.tracks.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        names.tracks[i].title = disc.tracks[i].title.value_or(std::string());
        names.tracks[i].comment = disc.tracks[i].extendedData.value_or(std::string());
    }
    return names;
}

DiscNames discNamesOf(const musicbrainz::Release &release, const DiscToc &toc, const std::string &server)
{
    DiscNames names;
    names.source = DiscNames::Source::MusicBrainz;
    names.server = server;
    names.artist = release.artist;
    names.title = release.title;
    names.year = release.year;
    // The date is kept only when it says more than the year: "2010-07-07" is longer than "2010"
    // and is stored, while a date of just "2010" leaves the field empty.
    if (release.date.size() > release.year.size() && !release.year.empty())
        names.date = release.date;
    // An empty genre stays unset, because a set but empty one would no longer mean that the source
    // named none.
    if (!release.genre.empty())
        names.genre = release.genre;
    if (release.discCount > 1) {
        names.discNumber = release.discNumber;
        names.discCount = release.discCount;
    }
    names.releaseId = release.id;
    names.releaseGroupId = release.releaseGroupId;
    names.artistIds = release.artistIds;
    names.discId = release.discId;
    names.releaseCountry = release.country;
    names.releaseStatus = release.status;
    names.releaseType = release.type;
    // Sized by the disc, not the release, so each track of the table has an entry even where the
    // release names none.
    names.tracks.resize(toc.trackTable.size());
    for (const musicbrainz::TrackName &name : release.tracks) {
        // Turns the track number into a table position: on a disc whose first track is 5, track 7
        // goes to entry 2. Numbers before the first track or past the table are skipped below.
        const int index = name.discTrack - int(toc.firstTrack);
        if (index < 0 || std::size_t(index) >= names.tracks.size())
            continue;
        DiscNames::Track &track = names.tracks[std::size_t(index)];
        track.title = name.title;
        track.artist = name.artist;
        track.recordingId = name.recordingId;
        track.releaseTrackId = name.trackId;
        track.artistIds = name.artistIds;
    }
    return names;
}

DiscNames discNamesOf(const CdText &text, const DiscToc &toc)
{
    DiscNames names;
    names.source = DiscNames::Source::CdText;
    names.artist = text.performer;
    names.title = text.title;
    names.tracks.resize(toc.trackTable.size());
    for (std::size_t i = 0; i < toc.trackTable.size(); ++i) {
        // Looked up by the number on the disc but stored at position i, as the two differ when the
        // first track is not 1.
        const CdText::Track *entry = text.track(toc.trackTable[i].trackNumber);
        if (!entry)
            continue;
        names.tracks[i].title = entry->title;
        // A performer equal to the disc's is left out; trackArtist then gives the album artist for
        // it.
        if (entry->performer != text.performer)
            names.tracks[i].artist = entry->performer;
    }
    return names;
}

std::string matchLineOf(const musicbrainz::Release &release)
{
    std::string line = release.artist + " / " + release.title;
    // Each part brings its own leading comma, so a missing one leaves no gap: without a country,
    // the format follows the date directly.
    for (const std::string &part : {release.date, release.country, release.formatText()})
        if (!part.empty())
            line += ", " + part;
    if (!release.discIdMatched)
        line += ", " + QCoreApplication::translate("DiscNames", "similar disc, by track lengths").toStdString();
    return line;
}
