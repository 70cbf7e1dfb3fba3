// Any tool definition file: the readers never overflow a field, crash or
// hang, and reading the file gives what reading its bytes in memory gives.
#include "fuzz/fuzzInput.h"
#include "tools/toolDefinitions.h"

#include <string_view>

namespace {

bool sameGrabber(const GrabberEntry &a, const GrabberEntry &b)
{
    return a.grabberid == b.grabberid && a.grabberexe == b.grabberexe && a.grabbertype == b.grabbertype &&
           a.grabberin == b.grabberin && a.grabberout == b.grabberout && a.grabbermangling == b.grabbermangling &&
           a.grabberbefore == b.grabberbefore && a.grabberafter == b.grabberafter &&
           a.grabberacceptsoutput == b.grabberacceptsoutput && a.grabbernodrive == b.grabbernodrive && a.grabberoffset == b.grabberoffset;
}

bool sameEncoder(const EncoderEntry &a, const EncoderEntry &b)
{
    return a.encoderid == b.encoderid && a.encoderexe == b.encoderexe && a.encodertype == b.encodertype &&
           a.encoderin == b.encoderin && a.encoderout == b.encoderout && a.encoderlq == b.encoderlq &&
           a.encoderhq == b.encoderhq && a.encoderbefore == b.encoderbefore && a.encoderafter == b.encoderafter &&
           a.encoderbitrate == b.encoderbitrate && a.encoderbrmath == b.encoderbrmath &&
           a.encoderbrpc == b.encoderbrpc && a.encoderacceptsoutput == b.encoderacceptsoutput;
}

template <class Entry, class Same> bool sameList(const std::vector<Entry> &a, const std::vector<Entry> &b, Same same)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static FuzzInputFile input;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto grabbers = parseGrabberDefinitions(text);
    const auto encoders = parseEncoderDefinitions(text);

    const std::string &path = input.write(data, size);
    std::vector<GrabberEntry> fileGrabbers;
    std::vector<EncoderEntry> fileEncoders;
    if (!readGrabberDefinitions(path.c_str(), fileGrabbers) || !readEncoderDefinitions(path.c_str(), fileEncoders)) {
        __builtin_trap();
    }
    if (!sameList(grabbers, fileGrabbers, sameGrabber) || !sameList(encoders, fileEncoders, sameEncoder)) {
        __builtin_trap();
    }
    return 0;
}
