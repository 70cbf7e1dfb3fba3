#include "tools/toolLists.h"

#include <algorithm>

const GrabberEntry *ToolLists::findGrabber(std::string_view id) const
{
    const auto found =
        std::find_if(grabbers.begin(), grabbers.end(), [id](const GrabberEntry &e) { return e.grabberid == id; });
    return found == grabbers.end() ? nullptr : &*found;
}

const EncoderEntry *ToolLists::findEncoder(std::string_view id) const
{
    const auto found =
        std::find_if(encoders.begin(), encoders.end(), [id](const EncoderEntry &e) { return e.encoderid == id; });
    return found == encoders.end() ? nullptr : &*found;
}

const ToolLists &noToolLists()
{
    static const ToolLists none;
    return none;
}

ToolLists readToolLists()
{
    return {readGrabberDefinitions(), readEncoderDefinitions()};
}
