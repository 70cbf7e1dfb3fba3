#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets fresh XDG folders and a fresh home, so no test reads or
// writes the settings, tool file or music folder of the user who runs it or
// of the test before; the programs a test starts inherit them.
class FreshHome final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        home_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quendril-test-home-XXXXXX"));
        const QByteArray root = QFile::encodeName(home_->path());
        qputenv("HOME", root);
        qputenv("XDG_CONFIG_HOME", root + "/.config");
        qputenv("XDG_CONFIG_DIRS", root + "/etc/xdg");
        qputenv("XDG_DATA_HOME", root + "/.local/share");
        qputenv("XDG_CACHE_HOME", root + "/.cache");
    }
    void OnTestEnd(const ::testing::TestInfo &) override { home_.reset(); }

private:
    std::unique_ptr<QTemporaryDir> home_;
};

} // namespace

// Every test executable runs with a QApplication, so widget tests and the
// event loop of the launcher and the worker are available everywhere.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHome);
    return RUN_ALL_TESTS();
}
