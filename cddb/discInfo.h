#pragma once

#include <string>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The disc record a CDDB server delivered, in UTF-8. A text the record did
// not mention stays none (std::nullopt), which differs from an empty text;
// readers take none as empty.
struct DiscInfo {
    struct Track {
        std::optional<std::string> title;        // TTITLEn
        std::optional<std::string> extendedData; // EXTTn
    };

    std::optional<std::string> artist;       // DTITLE before " / "
    std::optional<std::string> title;        // DTITLE after " / "
    std::optional<std::string> extendedData; // EXTD
    std::optional<std::string> year;         // DYEAR (servers send it from protocol level 5)
    std::optional<std::string> genre;        // DGENRE (from level 5)
    std::array<Track, 256> tracks;           // indexed by the key's number: TTITLE0 is entry 0
};

// One disc a query found. discId 0 marks an empty record: the end of a match
// list, or no choice made. Match lists end with such a record.
struct CddbMatch {
    std::string category; // such as "rock"
    std::string title;    // the artist-and-title text the server gives
    std::uint32_t discId = 0;
};
