/*
 * Runs the application unless the command line already gives an exit code.
 */
#include "app/application.h"
#include "app/commandLine.h"

int main(int argc, char **argv)
{
    if (const auto exitCode = answerCommandLine(argc, argv))
        return *exitCode;
    return runQuendril(argc, argv);
}
