#pragma once

#include "core/strings.h"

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

// The fields are named after the keys that set them. Texts longer than their
// field are cut to it. A new entry is all zero: empty texts, vio, flags 0.
struct GrabberEntry {
    FixedText<64> grabberid;
    FixedText<128> grabberexe;
    ProgramType grabbertype = ProgramType::vio;
    FixedText<32> grabberin;
    FixedText<32> grabberout;
    FixedText<32> grabbermangling; // one integer conversion: the file the grabber writes for a track
    FixedText<64> grabberbefore;
    FixedText<64> grabberafter;
    std::uint32_t grabberacceptsoutput = 0;
    std::uint32_t grabbernodrive = 0;
};

struct EncoderEntry {
    FixedText<64> encoderid;
    FixedText<128> encoderexe;
    ProgramType encodertype = ProgramType::vio;
    FixedText<32> encoderin;
    FixedText<32> encoderout;
    FixedText<64> encoderlq;
    FixedText<64> encoderhq;
    FixedText<64> encoderbefore;
    FixedText<64> encoderafter;
    FixedText<32> encoderbitrate;
    std::int32_t encoderbrmath = 0; // multiplier of the kbit/s value; 0 writes a bitrate of 0
    std::uint32_t encoderbrpc = 0;  // 1: the bitrate is per channel
    std::uint32_t encoderacceptsoutput = 0;
    FixedText<16> encoderext;    // extension of the encoder's output without the dot; empty: "mp3"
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
