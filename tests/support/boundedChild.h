#pragma once

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

// Runs body in a forked child that the alarm ends after `seconds`, so a call
// that would wait for ever fails its test instead of hanging the run.
// Returns body's exit code (0 when it returned true, 1 when false), or
// 128 + the signal number when the child was killed (SIGALRM: it hung).
template <class Body> int exitCodeInChild(Body body, unsigned seconds = 10)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        ::alarm(seconds);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline constexpr int kChildHung = 128 + SIGALRM;
