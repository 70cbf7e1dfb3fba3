#pragma once

#include "cd/discToc.h"
#include "cddb/cddbLookup.h"
#include "cddb/cddbSettings.h"

#include <memory>
#include <optional>
#include <string>

class CancelToken;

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
// settings.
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
    std::optional<DiscInfo> disc; // the record a server delivered, or none
    CddbMatch match;              // its category, title and id; empty without a record
};

// Reads the disc's table of contents from the request's drive (failures are
// on the error line; the result then has no table) and, with "Use CDDB",
// looks the disc up on the servers (lookupOnServers).
RefreshResult refreshDisc(const RefreshRequest &request, CancelToken &token, const MatchChooser &chooseMatch);
