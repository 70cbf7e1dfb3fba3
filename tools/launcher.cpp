#include "tools/launcher.h"

// Placeholder until the process code lands: nothing starts yet.
AppHandle startSessionProgram(const LaunchRequest &)
{
    return 0;
}

AppHandle startWin32Program(const LaunchRequest &)
{
    return 0;
}

bool terminateApp(AppHandle)
{
    return false;
}

bool isAppRunning(AppHandle)
{
    return false;
}

void setSessionViewFactory(std::unique_ptr<SessionViewFactory>)
{
}
