/*
 * Checks the MusicBrainz check box and server field in three places: the controls themselves, the
 * CddbSettings made from them and the keys in the profile. A test opens dialog 400 over an empty
 * profile in a temporary current directory. restart() saves and rebuilds the dialog, so what the
 * controls show afterwards has been through the file, while cddbSettingsOf() is also asked without
 * a save and has to follow the controls directly.
 */
#include "cddb/ui/cddbPage.h"
#include "resources/dialogs.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace cddbpage;

// "Use MusicBrainz" and "MusicBrainz server" on the CDDB page, in the
// profile and in the settings a job gets.
class MusicBrainzSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // A profile in the current directory is the one used.
        ASSERT_TRUE(QFile(QStringLiteral("QUENDRIL.INI")).open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        // Destroyed before the directory changes back, so the dialog never outlives the current
        // directory it was opened in.
        page.reset();
        QDir::setCurrent(previous);
    }

    void open()
    {
        page.reset(createDialog(400));
        (new cddb::CddbPage(*page))->load();
    }
    void restart()
    {
        // Written out before open() replaces the dialog, and with it the only copy of the edits.
        page->page()->save();
        open();
    }

    QCheckBox *useMusicBrainz() const { return findControl<QCheckBox>(page.get(), kUseMusicBrainz); }
    QLineEdit *server() const { return findControl<QLineEdit>(page.get(), kMusicBrainzServer); }

    QTemporaryDir dir;
    QString previous;
    std::unique_ptr<PageDialog> page;
};

TEST_F(MusicBrainzSettingsTest, TheControlsStartOffWithTheMainServer)
{
    open();
    ASSERT_NE(useMusicBrainz(), nullptr);
    ASSERT_NE(server(), nullptr);
    EXPECT_EQ(useMusicBrainz()->text(), "Use &MusicBrainz");
    EXPECT_FALSE(useMusicBrainz()->isChecked());
    EXPECT_EQ(server()->text(), "https://musicbrainz.org");
    EXPECT_EQ(server()->maxLength(), 256);
    // The label carries the "&z" mnemonic for the field. An edit field has no caption of its own,
    // so Alt+Z gets there only through the buddy link checked below.
    auto *label = findControl<QLabel>(page.get(), 423);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "MusicBrain&z server");
    EXPECT_EQ(label->buddy(), server());

    const CddbSettings settings = cddbSettingsOf(*page);
    EXPECT_FALSE(settings.useMusicBrainz);
    EXPECT_EQ(settings.musicBrainzServer, "https://musicbrainz.org");
}

TEST_F(MusicBrainzSettingsTest, TheSettingsComeBackFromTheProfileAndReachTheJobs)
{
    open();
    useMusicBrainz()->setChecked(true);
    server()->setText(QStringLiteral("http://mirror.example:5000"));
    const CddbSettings settings = cddbSettingsOf(*page);
    EXPECT_TRUE(settings.useMusicBrainz);
    EXPECT_EQ(settings.musicBrainzServer, "http://mirror.example:5000");
    restart();
    EXPECT_TRUE(useMusicBrainz()->isChecked());
    EXPECT_EQ(server()->text(), "http://mirror.example:5000");
    {
        // Limited to this block, so the object is gone before the later restart() saves to the
        // same file.
        QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
        EXPECT_EQ(ini.value("CDDB/Use MusicBrainz").toString(), "true");
        EXPECT_EQ(ini.value("CDDB/MusicBrainz server").toString(), "http://mirror.example:5000");
    }

    // An emptied field deletes the key and asks the main server.
    server()->clear();
    EXPECT_EQ(cddbSettingsOf(*page).musicBrainzServer, "https://musicbrainz.org");
    useMusicBrainz()->setChecked(false);
    restart();
    EXPECT_FALSE(useMusicBrainz()->isChecked());
    EXPECT_EQ(server()->text(), "https://musicbrainz.org");
    QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
    EXPECT_FALSE(ini.contains("CDDB/MusicBrainz server"));
    // Unlike the emptied server, an unchecked box keeps its key, with the word "false" as value.
    EXPECT_EQ(ini.value("CDDB/Use MusicBrainz").toString(), "false");
}

TEST_F(MusicBrainzSettingsTest, TheMnemonicsReachTheNewControls)
{
    open();
    // Mnemonics work only in the active window, so the dialog has to be shown and active before a
    // key is sent.
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QTest::keyClick(page.get(), Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), server());
    QTest::keyClick(page.get(), Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return useMusicBrainz()->isChecked(); }));
}

} // namespace
