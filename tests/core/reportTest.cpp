/*
 * Checks where showStatus and showError send their text: to the standard streams while no lines
 * are attached, to the callbacks once attachLines has set them. Both tests share the state kept in
 * report, so each sets it first, and the second detaches at its end because its callbacks refer to
 * local variables.
 */
#include "core/report.h"

#include <QString>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// What a piece of code writes to one of the standard streams.
std::string captured(int fd, const std::function<void()> &code)
{
    std::fflush(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "<no pipe>";
    const int saved = dup(fd);
    dup2(pipeEnds[1], fd);
    // With this copy closed, restoring fd below closes the last write end, so the read loop meets
    // the end of the data instead of waiting.
    close(pipeEnds[1]);
    code();
    std::fflush(nullptr);
    dup2(saved, fd);
    close(saved);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    return text;
}

// Before the main window exists, reports go to the standard streams, one
// line each, errors without their number; the numbers are still counted.
TEST(Report, WithoutLinesReportsGoToTheStandardStreams)
{
    report::detachLines();
    const int first = report::nextErrorNumber();
    EXPECT_EQ(captured(STDOUT_FILENO, [] { showStatus(QStringLiteral("Reading quendril.cfg")); }),
              "Reading quendril.cfg\n");
    EXPECT_EQ(captured(STDERR_FILENO, [] { showError(QStringLiteral("Could not open quendril.cfg")); }),
              "Could not open quendril.cfg\n");
    EXPECT_EQ(captured(STDOUT_FILENO, [] { showError(QStringLiteral("not here")); }), "");
    // Both showError calls counted, even the one whose text was captured on neither stream;
    // comparing with first keeps the check independent of earlier reports.
    EXPECT_EQ(report::nextErrorNumber(), first + 2);
}

TEST(Report, AttachedLinesGetTheTextAndTheCounterStartsAtOne)
{
    QString status;
    QString error;
    report::attachLines([&](const QString &text) { status = text; }, [&](const QString &text) { error = text; });
    EXPECT_EQ(captured(STDOUT_FILENO, [] { showStatus(QStringLiteral("50%")); }), "");
    EXPECT_EQ(status, QStringLiteral("50%"));
    showError(QStringLiteral("a: b"));
    EXPECT_EQ(error, QStringLiteral("1. a: b"));
    showError(QStringLiteral("x"));
    EXPECT_EQ(error, QStringLiteral("2. x"));
    report::detachLines();
}

} // namespace
