#pragma once

// Starts the program: the main window, its pages, the worker; returns the
// exit code (0 after a normal end, 1 when the main window cannot be set up).
int runQuendril(int argc, char **argv);
