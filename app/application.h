#pragma once

// Runs the program: the main window and its pages, the worker, the main
// loop; then saves the window position and ends the process with exit code
// 0, or 1 when the windowing system or the main window cannot be set up, or
// 2 when the settings cannot be saved. SIGTERM, SIGINT and SIGHUP close the
// window as its close button does; the process then ends by that signal.
// The process ends without waiting for the worker thread or for started
// programs, so this never returns.
int runQuendril(int argc, char **argv);

class ClientWindow;
struct CommandLineInputs;

// What the command line names, opened in the window: files join the WAV
// list, which is shown; an audio CD or a disc image becomes the drive, the CD
// page is shown and the disc is read.
void openCommandLineInputs(ClientWindow &client, const CommandLineInputs &inputs);
