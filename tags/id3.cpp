/*
 * Builds the 128-byte ID3v1 tag of a track and appends it to a file, and maps genre names to their
 * numbers and back. Text passes from UTF-8 to ISO-8859-1 before it is cut to the fixed width of
 * its field. Both genre lookups rest on one table whose order gives the numbers, with a gap at 84
 * that each has to allow for. The writer takes back a partly written tag, so a failed write does
 * not leave half a tag behind the audio if the file can be cut back.
 */
#include "tags/id3.h"

#include "cd/trackRecord.h"
#include "core/report.h"
#include "core/strings.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The ID3v1 genre list as this program knows it, in order. Numbers count from
// 0 up to "Swing" (83); number 84 belongs to no name, so from "Bebob" on the
// number is the position plus one. The four names cut to 13 characters match
// only as written.
constexpr const char *kGenres[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal", "New Age",
    "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska",
    "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion",
    "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock",
    "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
    "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult",
    "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic",
    "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical",
    "Rock & Roll", "Hard Rock", "Folk", "Folk/Rock", "National Folk", "Swing",
    // 84 is skipped.
    "Bebob", "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive R", "Psychedelic R",
    "Symphonic Roc", "Slow Rock", "Big Band", "Chorus", "Easy Listenin", "Acoustic", "Humour", "Speech", "Chanson",
    "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club",
    "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock",
    "Drum Solo", "Acapella", "Euro-House", "Dance Hall", "Unknown"};
// A name added or lost would shift the number of every name after it; this stops the build if the
// count changes.
static_assert(std::size(kGenres) == 126);
// Also the skipped number itself, since position and number are equal up to there.
constexpr std::size_t kFirstAfterGap = 84; // position of "Bebob"

// UTF-8 to ISO-8859-1: a character outside it, or a byte that starts no
// valid character, becomes "?".
std::string toLatin1(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            // ASCII stands for itself. Bytes that cannot begin a character, such as 0x80 to 0xC1,
            // match no branch and keep length 0, which makes them invalid below.
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        }
        // Tested before the loop, so a character cut off at the end of the text is never read past
        // it.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0u) == 0x80u;
            // Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9, the
            // Latin-1 "é".
            code = (code << 6) | (next & 0x3Fu);
        }
        if (!valid) {
            out += '?';
            // Only one byte is skipped, so reading resumes at the next possible start. A
            // three-byte character cut to its first two bytes therefore gives two "?", while a
            // whole one outside Latin-1, such as the euro sign, gives one.
            ++i;
            continue;
        }
        out += code <= 0xFF ? static_cast<char>(code) : '?';
        i += length;
    }
    return out;
}

// Converts before cutting, so the width counts characters: 30 times "é" is 60 bytes of UTF-8 but
// fills a field of 30 exactly. Shorter text leaves the rest of the field as it was, so the caller
// fills it beforehand.
void putField(std::uint8_t *field, std::size_t width, std::string_view text)
{
    const std::string latin1 = toLatin1(text);
    std::memcpy(field, latin1.data(), std::min(latin1.size(), width));
}

} // namespace

std::uint8_t id3GenreNumber(std::string_view genre)
{
    for (std::size_t i = 0; i < std::size(kGenres); ++i) {
        if (equalsIgnoringAsciiCase(genre, kGenres[i])) {
            // "Swing" at position 83 keeps 83, while "Bebob" at position 84 becomes 85.
            return static_cast<std::uint8_t>(i < kFirstAfterGap ? i : i + 1);
        }
    }
    return kId3NoGenre;
}

// Undoes the shift of id3GenreNumber: 85 gives position 84, "Bebob", and 126 gives the last name,
// "Unknown". For 84 and for numbers from 127 on the result is empty. The view points into the
// static table, so it stays valid.
std::string_view id3GenreName(std::uint8_t number)
{
    if (number == kFirstAfterGap)
        return {};
    const std::size_t position = number < kFirstAfterGap ? number : number - 1u;
    return position < std::size(kGenres) ? std::string_view(kGenres[position]) : std::string_view();
}

std::array<std::uint8_t, kId3TagSize> buildId3Tag(const TagBlock &tag)
{
    std::array<std::uint8_t, kId3TagSize> bytes;
    // Comes first because putField writes no padding: unused field bytes stay spaces, not zeros.
    bytes.fill(' ');
    std::memcpy(bytes.data(), "TAG", 3);
    putField(bytes.data() + 3, 30, tag.title);
    putField(bytes.data() + 33, 30, tag.artist);
    putField(bytes.data() + 63, 30, tag.album);
    putField(bytes.data() + 93, 4, tag.year);
    putField(bytes.data() + 97, 30, tag.comment);
    // The last byte, after 3 + 30 + 30 + 30 + 4 + 30 = 127 bytes of marker and text.
    bytes[127] = id3GenreNumber(tag.genre);
    return bytes;
}

// Returns 1 when the whole tag was written and 0 otherwise; a file that cannot be opened gives 0
// without a message. The tag goes to the end with no search for an earlier one, so call this once
// for a finished file.
int writeId3Tag(const std::string &path, const TrackRecord &record)
{
    const auto bytes = buildId3Tag(record.tag);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat st {};
    // The size before the first write is what a failed write goes back to: if 60 tag bytes reached
    // a file of 5,000,000 bytes, it is cut to 5,000,000 again.
    const bool sized = ::fstat(fd, &st) == 0;

    std::size_t written = 0;
    int error = 0;
    // write may take fewer bytes than it was given, so the loop goes on from where it stopped.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (error != 0 && written > 0 && sized) {
        // A torn tag would be read as part of the last audio frame; take it back.
        if (::ftruncate(fd, st.st_size) != 0) {
            // Nothing more to be done; the message below tells of the failure.
        }
    }
    // close can report a write error that was held back until then. An earlier error is kept, as
    // it is the cause to show.
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        showError(QCoreApplication::translate("Id3", "Could not write the ID3 tag to %1: %2")
                      .arg(report::text(path.c_str()), report::text(std::strerror(error))));
        return 0;
    }
    return 1;
}
