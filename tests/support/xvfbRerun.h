#pragma once

// Some behaviour shows only on a real window system: the offscreen platform
// activates every window it shows and never has a screen reader listening.
// A test that needs one runs itself again on Xvfb and takes that run's
// verdict; the X and D-Bus libraries keep allocations they never free, so
// that run's leak check passes over them (tests/support/lsan.supp).

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace xvfb {

// Whether this process runs on a real X server (the rerun itself).
inline bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs the test named by filter (Suite.Name) of this executable again under
// xvfb-run, with an accessibility bus of its own when accessibility is
// asked for, and fails here when it does not pass there.
// screen, when given, is the server's screen as WIDTHxHEIGHTxDEPTH (xvfb-run's
// own is 640x480x8).
inline void rerunOnX(const QString &filter, bool accessibility = false, const QString &screen = {})
{
    QProcess xvfb;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=" QUENDRIL_SOURCE_DIR "/tests/support/lsan.supp"));
    QStringList arguments{QStringLiteral("-a")};
    if (!screen.isEmpty())
        arguments << QStringLiteral("-s") << QStringLiteral("-screen 0 ") + screen;
    if (accessibility) {
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        // Qt's bridge waits for the accessibility bus; asking for its
        // address starts it.
        arguments << QStringLiteral("dbus-run-session") << QStringLiteral("--") << QStringLiteral("sh")
                  << QStringLiteral("-c")
                  << QStringLiteral("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                                    "org.a11y.Bus.GetAddress >/dev/null && exec \"$0\" \"$@\"");
    }
    arguments << QCoreApplication::applicationFilePath() << QStringLiteral("--gtest_filter=") + filter;
    xvfb.setProcessEnvironment(environment);
    xvfb.setProcessChannelMode(QProcess::MergedChannels);
    xvfb.start(QStringLiteral("xvfb-run"), arguments);
    ASSERT_TRUE(xvfb.waitForStarted(10000)) << "xvfb-run is not installed (scripts/setup installs it)";
    ASSERT_TRUE(xvfb.waitForFinished(120000));
    const QByteArray output = xvfb.readAll();
    EXPECT_EQ(xvfb.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

} // namespace xvfb
