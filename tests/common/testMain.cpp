#include <QApplication>
#include <gtest/gtest.h>

// Every test executable runs with a QApplication, so widget tests and the
// event loop of the launcher and the worker are available everywhere.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
