#pragma once

#include <QStringList>
#include <optional>

// The program's command line: --help, --version, --trace, --no-local-files,
// and nothing else of its own. Qt's own options (-platform, -style, ...) are Qt's to take.

// Answers --help and --version before any window system is needed: prints
// the text to standard output and gives the exit code 0. An option neither
// the program nor Qt knows is refused here too, as checkCommandLine does.
// Gives nothing when the program should go on.
std::optional<int> answerCommandLine(int argc, char **argv);

// Checks what is left of the arguments once the application object has taken
// Qt's options: an option the program does not know prints the error and the
// usage to standard error and gives the exit code 1. Gives nothing when the
// command line is fine.
std::optional<int> checkCommandLine(const QStringList &arguments);

// Whether the network exchanges are to be traced on standard output: --trace
// among the arguments, or QUENDRIL_TRACE=1 in the environment. Read once at
// start-up; the worker is given the answer.
bool traceRequested(const QStringList &arguments);
// Whether the files of the current directory (quendril.cfg, QUENDRIL.INI)
// may count: not with --no-local-files. The folders of the files the
// arguments name never count either way.
bool localFilesRequested(const QStringList &arguments);
// What the arguments name, as a file manager's "Open with" passes them (paths
// or URIs): the files for the WAV list, in order ("file:" URIs as their local
// paths), and the drive of an audio CD, the last one given: a "cdda://sr0" or
// "cdda://dev/sr0" URI, a path in /dev, or the folder gvfs mounts the CD on
// (".../gvfs/cdda:host=sr0"), each as its device path ("/dev/sr0"), or a
// disc image (.cue, .toc, .nrg) as its absolute path.
struct CommandLineInputs {
    QStringList files;
    QString drive; // empty: none named
};
CommandLineInputs inputsOf(const QStringList &arguments);
