#include "musicbrainz/release.h"

namespace musicbrainz {

std::string Release::formatText() const
{
    // A medium of no known format is left out; runs of one format are counted.
    std::vector<std::string> known;
    for (const std::string &format : formats)
        if (!format.empty())
            known.push_back(format);
    std::string text;
    for (std::size_t i = 0; i < known.size();) {
        std::size_t same = i + 1;
        while (same < known.size() && known[same] == known[i])
            ++same;
        if (!text.empty())
            text += " + ";
        if (same - i > 1)
            text += std::to_string(same - i) + "\u00D7";
        text += known[i];
        i = same;
    }
    return text;
}

} // namespace musicbrainz
