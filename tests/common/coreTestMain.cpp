#include <QCoreApplication>
#include <gtest/gtest.h>

// The tests of the libraries without widgets run with a core application:
// the event loop of the launcher, the worker and the network is there, a
// window system is not.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
