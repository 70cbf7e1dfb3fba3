// Any tool definition file: the readers never overflow a field, crash or
// hang, never make an entry the text has no key for, and keep every text
// within its key's limit.
#include "fuzz/fuzzInput.h"
#include "tools/toolDefinitions.h"

#include <cctype>
#include <string_view>

namespace {

// How often key occurs in text, letters of either case: an entry starts only
// at its id key, so there are never more entries than this.
std::size_t keyCount(std::string_view text, std::string_view key)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at + key.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < key.size() && std::tolower(static_cast<unsigned char>(text[at + i])) == key[i])
            ++i;
        if (i == key.size())
            ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static FuzzInputFile input;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto grabbers = parseGrabberDefinitions(text);
    const auto encoders = parseEncoderDefinitions(text);

    check(grabbers.size() <= keyCount(text, "grabberid"));
    check(encoders.size() <= keyCount(text, "encoderid"));
    for (const GrabberEntry &g : grabbers) {
        check(g.grabberid.size() <= kToolIdLimit && g.grabberexe.size() <= kToolExecutableLimit);
        check(g.grabberin.size() <= kToolPieceLimit && g.grabberout.size() <= kToolPieceLimit &&
              g.grabbermangling.size() <= kToolPieceLimit);
        check(g.grabberbefore.size() <= kToolOptionLimit && g.grabberafter.size() <= kToolOptionLimit);
    }
    for (const EncoderEntry &e : encoders) {
        check(e.encoderid.size() <= kToolIdLimit && e.encoderexe.size() <= kToolExecutableLimit);
        check(e.encoderin.size() <= kToolPieceLimit && e.encoderout.size() <= kToolPieceLimit &&
              e.encoderbitrate.size() <= kToolPieceLimit);
        check(e.encoderbefore.size() <= kToolOptionLimit && e.encoderafter.size() <= kToolOptionLimit &&
              e.encoderlq.size() <= kToolOptionLimit && e.encoderhq.size() <= kToolOptionLimit);
        check(e.encoderext.size() <= kToolExtensionLimit);
    }

    // The file is read as the bytes are.
    const std::string &path = input.write(data, size);
    std::vector<GrabberEntry> fileGrabbers;
    std::vector<EncoderEntry> fileEncoders;
    check(readGrabberDefinitions(path.c_str(), fileGrabbers) && readEncoderDefinitions(path.c_str(), fileEncoders));
    check(fileGrabbers.size() == grabbers.size() && fileEncoders.size() == encoders.size());
    return 0;
}
