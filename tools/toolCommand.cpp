#include "tools/toolCommand.h"

namespace toolcommand {

LaunchRequest makeLaunchRequest(std::string_view executable, std::string_view parameters, bool lowPriority,
                                std::int32_t delta, QObject *window)
{
    LaunchRequest request;
    request.executable = executable;
    request.parameters = parameters;
    request.priorityClass = lowPriority ? PRTYC_IDLETIME : PRTYC_REGULAR;
    request.priorityDelta = delta;
    request.notificationWindow = window;
    return request;
}

AppHandle launch(ProgramType type, LaunchRequest &request)
{
    switch (type) {
    case ProgramType::vio:
        request.sessionType = PROG_WINDOWABLEVIO;
        return startSessionProgram(request);
    case ProgramType::vdm:
        request.sessionType = PROG_WINDOWEDVDM;
        return startSessionProgram(request);
    case ProgramType::win32os2:
        return startWin32Program(request);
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
    if (!result.empty() && result.back() != '/')
        result += '/';
    return result;
}

} // namespace toolcommand
