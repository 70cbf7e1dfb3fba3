/*
 * Turns a tool's executable and parameter string into a launch request and hands it to a launcher,
 * and prepares the words and folders that such a string is put together from.
 */
#include "tools/toolCommand.h"

namespace toolcommand {

LaunchRequest makeLaunchRequest(std::string_view executable, std::string_view parameters, bool lowPriority,
                                std::int32_t delta)
{
    LaunchRequest request;
    request.executable = executable;
    request.arguments = splitArgumentBytes(parameters);
    request.commandText = parameters;
    request.priority = lowPriority ? ToolPriority::idle : ToolPriority::regular;
    request.priorityDelta = delta;
    return request;
}

// Sets request.kind just before the start, so the caller's request is changed; a type outside
// these three leaves it as it was.
AppHandle launch(Launcher &launcher, ProgramType type, LaunchRequest &request)
{
    switch (type) {
    case ProgramType::vio:
    case ProgramType::vdm:
        request.kind = LaunchKind::native;
        return launcher.start(request);
    case ProgramType::win32os2:
        request.kind = LaunchKind::win32os2;
        return launcher.start(request);
    }
    return 0;
}

std::string quoteIfNeeded(std::string_view word)
{
    if (!word.empty() && word.find_first_of(" \"") == std::string_view::npos)
        return std::string(word);
    return quoteArgument(word);
}

std::string withSlash(std::string_view directory)
{
    std::string result(directory);
    // An empty directory stays empty: a slash added to it would name the root.
    if (!result.empty() && result.back() != '/')
        result += '/';
    return result;
}

} // namespace toolcommand
