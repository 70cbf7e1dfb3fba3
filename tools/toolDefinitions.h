#pragma once

#include <string>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The grabbers and encoders the user can choose from, read from the tool
// definition file "quendril.cfg" in the current directory. Nothing about the
// tools is built in: each definition there becomes one entry here.

inline constexpr const char *kToolDefinitionFile = "quendril.cfg";

// How a tool is started. Other values can be read from nowhere but a copy made
// by hand; the command builders start nothing for them.
enum class ProgramType : std::uint8_t {
    vio = 0,      // a native program (the default)
    vdm = 1,      // a program that needs 8.3 file names
    win32os2 = 2, // a Windows program, watched for its "Completed:" title
};

// The fields are named after the keys that set them. The reader takes each
// text up to its key's limit (kToolTextLimits), cut on a whole UTF-8
// character. A new entry is all zero: empty texts, vio, flags 0.
// The longest text, in bytes, that each kind of key takes.
inline constexpr std::size_t kToolIdLimit = 63;          // grabberid, encoderid
inline constexpr std::size_t kToolExecutableLimit = 127; // grabberexe, encoderexe
inline constexpr std::size_t kToolPieceLimit = 31;       // ...in, ...out, grabbermangling, grabberoffset, encoderbitrate
inline constexpr std::size_t kToolOptionLimit = 63;      // ...before, ...after, encoderlq, encoderhq
inline constexpr std::size_t kToolExtensionLimit = 15;   // encoderext

struct GrabberEntry {
    std::string grabberid;
    std::string grabberexe;
    ProgramType grabbertype = ProgramType::vio;
    std::string grabberin;
    std::string grabberout;
    std::string grabbermangling; // one integer conversion: the file the grabber writes for a track
    std::string grabberbefore;
    std::string grabberafter;
    std::uint32_t grabberacceptsoutput = 0;
    std::uint32_t grabbernodrive = 0;
    // The piece before the drive's read offset in samples ("-O " for
    // cd-paranoia); empty for a grabber that cannot correct the offset.
    std::string grabberoffset;
};

struct EncoderEntry {
    std::string encoderid;
    std::string encoderexe;
    ProgramType encodertype = ProgramType::vio;
    std::string encoderin;
    std::string encoderout;
    std::string encoderlq;
    std::string encoderhq;
    std::string encoderbefore;
    std::string encoderafter;
    std::string encoderbitrate;
    std::int32_t encoderbrmath = 0; // multiplier of the kbit/s value; 0 writes a bitrate of 0
    std::uint32_t encoderbrpc = 0;  // 1: the bitrate is per channel
    std::uint32_t encoderacceptsoutput = 0;
    std::string encoderext;      // extension of the encoder's output without the dot; empty: "mp3"
    double encodersizeratio = 0; // > 0: the output's size is the WAV's times this; 0: by the bitrate
};

// The extension of the files an encoder writes: its encoderext, "mp3" when
// the entry names none.
std::string_view encoderOutputExtension(const EncoderEntry &encoder);

// Read every grabber (encoder) entry of the file, in file order, into list.
// Returns false, leaving list unchanged, only when the file cannot be opened.
// Malformed lines are skipped without a word, as the file format says.
bool readGrabberDefinitions(const char *fileName, std::vector<GrabberEntry> &list);
bool readEncoderDefinitions(const char *fileName, std::vector<EncoderEntry> &list);

// The entries of "quendril.cfg" in the current directory; empty when it
// cannot be opened. This is what the pages fill their boxes from.
std::vector<GrabberEntry> readGrabberDefinitions();
std::vector<EncoderEntry> readEncoderDefinitions();

// The same readers over the bytes of a file already in memory.
std::vector<GrabberEntry> parseGrabberDefinitions(std::string_view text);
std::vector<EncoderEntry> parseEncoderDefinitions(std::string_view text);
