#pragma once

#include "cd/discToc.h"
#include "cddb/cddbLookup.h"
#include "cddb/cddbSettings.h"
#include "names/discNames.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <string>

class CancelToken;

namespace musicbrainz {
class MusicBrainzClient;
}

// The disc texts of the CD page: the tracks' tags when no server has the
// disc.
struct DiscTexts {
    std::string artist;
    std::string title;
    std::string comment;
    std::string category;
};

// What Refresh on the CD page asks for, copied from the pages when it is
// pressed: the drive, the disc texts, "Use CDDB" and the CDDB page's
// settings (with "Use MusicBrainz" and its server).
struct RefreshRequest {
    std::string driveText; // the drive box's text as it stands
    DiscTexts texts;
    bool useCddb = false;
    CddbSettings cddb;
};

// What a refresh found, with the request it answers.
struct RefreshResult {
    RefreshRequest request;
    // The disc's table of contents; none when reading the disc failed. The
    // drive is closed again, so the table is only read from here on.
    std::shared_ptr<const DiscToc> toc;
    std::optional<DiscInfo> disc; // the record a CDDB server delivered, or none
    CddbMatch match;              // its category, title and id; empty without a record
    // The disc's names from the first source that had them (a CDDB record
    // is here too); none when no source named the disc.
    std::optional<DiscNames> names;
    // The release's front cover (a JPEG or PNG file's bytes) when
    // MusicBrainz named the disc and the Cover Art Archive had one; empty
    // otherwise.
    QByteArray cover;
};

// Reads the disc's table of contents from the request's drive (failures are
// on the error line; the result then has no table) and asks the sources of
// names in turn until one names the disc: MusicBrainz with "Use MusicBrainz"
// (through musicBrainz; a client of its own when none is given), the CDDB
// servers with "Use CDDB" (lookupOnServers), then the disc's CD-Text.
// One release that holds the disc's id names it at once; several, and any
// release found only by the track lengths (even alone), are offered through
// chooseMatch like close CDDB matches, one line each; no choice goes on with
// the next source. A MusicBrainz failure is told on the error line and the
// next source is asked. The status line ends saying which source named the
// disc. When MusicBrainz named it and a "Cover art server" is set, the
// release's front cover is fetched from there (fetchFrontCover); no cover is
// told on the status line after the names' source, and is no error (a Cancel
// during that fetch keeps MusicBrainz's names). Cancel (token) ends the lookups on the network (what they found is
// dropped); the disc is then named from its CD-Text when it has one, and the
// status line ends with "Lookup cancelled.".
RefreshResult refreshDisc(const RefreshRequest &request, CancelToken &token, const MatchChooser &chooseMatch,
                          musicbrainz::MusicBrainzClient *musicBrainz = nullptr);
