/*
 * Drives the CDDB settings page as a user would, by setting fields and clicking buttons looked up
 * by control id, and checks what comes back. The state under test is the profile QUENDRIL.INI in a
 * temporary current directory, so a test starts from an empty profile. A test calls open() before
 * it touches a control; restart() then saves and builds the dialog anew, which shows whether a
 * value went through the profile. Results are read in three places: the controls, the settings
 * value taken from the dialog, and the stored file, either raw or through QSettings.
 */
#include "cddb/ui/cddbPage.h"
#include "core/profile.h"
#include "ui/dialogs/dialogs.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace cddbpage;

// The profile is found by a relative name, so the fixture works by switching the process's current
// directory. That is state shared by the whole process, which is why TearDown() has to put it
// back.
class CddbPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against a profile
        // outside the temporary directory.
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // The profile is kept here: the current directory holds one.
        ASSERT_TRUE(QFile(QStringLiteral("QUENDRIL.INI")).open(QIODevice::WriteOnly));
    }

    void TearDown() override
    {
        // The dialog goes first, while the temporary directory is still current; the directory
        // itself is deleted later, with the member dir, when it is no longer the current one.
        page.reset();
        QDir::setCurrent(previous);
    }

    void open()
    {
        // The new dialog is created before reset() deletes the old one, so after a restart() both
        // exist for a moment.
        page.reset(createDialog(400));
        (new cddb::CddbPage(*page))->load();
    }

    // Stands in for closing and starting the program again: save() must come before open(),
    // because open() fills the new controls from the profile. Control pointers taken before this
    // call dangle after it and must be fetched again.
    void restart()
    {
        page->page()->save();
        open();
    }

    template <typename T> T *control(int id) { return findControl<T>(page.get(), id); }

    // Both lists are fed from the same kNewServer field; only the button's id decides which list
    // gets the text.
    void add(int button, const QString &text)
    {
        control<QLineEdit>(kNewServer)->setText(text);
        click(button);
    }

    // QPushButton::click() does nothing on a disabled button, so a button that is wrongly disabled
    // shows up as a missing change in the list.
    void click(int button) { control<QPushButton>(button)->click(); }

    // "Use MusicBrainz" and "MusicBrainz server".
    QCheckBox *useMusicBrainz() const { return findControl<QCheckBox>(page.get(), kUseMusicBrainz); }
    QLineEdit *server() const { return findControl<QLineEdit>(page.get(), kMusicBrainzServer); }

    // Declared before page, so it is destroyed after it and the directory outlives the dialog.
    QTemporaryDir dir;
    QString previous;
    std::unique_ptr<PageDialog> page;
};

TEST_F(CddbPageTest, FirstStartShowsDefaults)
{
    // The profile exists but is empty, so the formats expected below are defaults and not stored
    // values.
    open();
    EXPECT_EQ(control<QListWidget>(kServers)->count(), 0);
    EXPECT_EQ(control<QListWidget>(kHttpServers)->count(), 0);
    EXPECT_EQ(control<QLineEdit>(kFormat)->text(), "%k-%t");
    EXPECT_EQ(control<QLineEdit>(kFallbackFormat)->text(), "%l_%k");
    EXPECT_TRUE(control<QLineEdit>(kProxy)->text().isEmpty());
    EXPECT_FALSE(control<QCheckBox>(kUseHttp)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(kTryAll)->isChecked());
}

TEST_F(CddbPageTest, ListsAndSelectionComeBack)
{
    open();
    add(kAddServer, "one.example:8880");
    add(kAddServer, "two.example:8880");
    add(kAddServer, "two.example:8880");              // no duplicate check
    for (const char *nothing : {"", "   ", " \t "}) { // nothing added
        add(kAddServer, nothing);
        add(kAddHttpServer, nothing);
    }
    add(kAddHttpServer, "http://three.example:80/~cddb/cddb.cgi");
    // Rows 1 and 2 hold the same text and only row 1 is selected. A selection restored by text
    // could not tell them apart, so the checks after restart() prove that it is kept by row.
    control<QListWidget>(kServers)->item(1)->setSelected(true);
    control<QCheckBox>(kTryAll)->setChecked(true);
    control<QLineEdit>(kEmail)->setText("me@example.org");
    restart();

    auto *servers = control<QListWidget>(kServers);
    ASSERT_EQ(servers->count(), 3);
    EXPECT_EQ(servers->item(0)->text(), "one.example:8880");
    EXPECT_FALSE(servers->item(0)->isSelected());
    EXPECT_TRUE(servers->item(1)->isSelected());
    EXPECT_FALSE(servers->item(2)->isSelected());
    ASSERT_EQ(control<QListWidget>(kHttpServers)->count(), 1);
    EXPECT_TRUE(control<QCheckBox>(kTryAll)->isChecked());
    EXPECT_EQ(control<QLineEdit>(kEmail)->text(), "me@example.org");

    // The lists as texts, the selection as row numbers, the flags as words.
    QFile file(QStringLiteral("QUENDRIL.INI"));
    // Read as raw bytes, not through QSettings, to pin the spelling in the file itself: %20 for a
    // space in a key and a comma with a space between list entries.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The line feed at the end of each text pins the whole value: "Selected%20servers=1" followed
    // by more rows would not match. Rows count from 0, so 1 is the second server.
    for (const char *line : {"Servers=one.example:8880, two.example:8880, two.example:8880\n", "Selected%20servers=1\n",
                             "HTTP%20servers=http://three.example:80/~cddb/cddb.cgi\n", "Try%20All=true\n",
                             "Use%20HTTP=false\n", "E-Mail=me@example.org\n"})
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.constData();
    EXPECT_FALSE(text.contains("Selected%20HTTP%20servers")) << "nothing selected, nothing stored";
    // QSettings writes this prefix for a QByteArray value; its absence shows that the texts are
    // stored as plain strings.
    EXPECT_FALSE(text.contains("@ByteArray")) << text.constData();
}

TEST_F(CddbPageTest, DeleteRemovesSelectedAndEmptiedListStaysEmpty)
{
    open();
    add(kAddServer, "a:8880");
    add(kAddServer, "b:8880");
    add(kAddServer, "c:8880");
    control<QListWidget>(kServers)->item(0)->setSelected(true);
    // Two rows that are not neighbours: once row 0 is removed, "c:8880" moves from row 2 to row 1,
    // so deleting by row numbers noted beforehand would go wrong in ascending order.
    control<QListWidget>(kServers)->item(2)->setSelected(true);
    click(kDeleteServer);
    ASSERT_EQ(control<QListWidget>(kServers)->count(), 1);
    EXPECT_EQ(control<QListWidget>(kServers)->item(0)->text(), "b:8880");
    restart();

    control<QListWidget>(kServers)->item(0)->setSelected(true);
    click(kDeleteServer);
    restart();
    // The previous save stored "b:8880", so saving an empty list has to clear that entry, or it
    // would come back here.
    EXPECT_EQ(control<QListWidget>(kServers)->count(), 0);
}

TEST_F(CddbPageTest, EachDeleteButtonDeletesFromItsOwnList)
{
    open();
    add(kAddServer, "a:8880");
    add(kAddHttpServer, "http://h.example:80/~cddb/cddb.cgi");
    control<QListWidget>(kServers)->item(0)->setSelected(true);
    // Both lists have a selection when the first delete button is clicked, so a button acting on
    // the wrong list, or on both, is caught.
    control<QListWidget>(kHttpServers)->item(0)->setSelected(true);
    click(kDeleteHttpServer);
    EXPECT_EQ(control<QListWidget>(kServers)->count(), 1);
    EXPECT_EQ(control<QListWidget>(kHttpServers)->count(), 0);
    click(kDeleteServer);
    EXPECT_EQ(control<QListWidget>(kServers)->count(), 0);
}

TEST_F(CddbPageTest, EmptyFormatFallsBackToDefault)
{
    open();
    // A value other than the default is stored first, so that the later save of the emptied field
    // has a key to remove.
    control<QLineEdit>(kFormat)->setText("%n %t");
    restart();
    EXPECT_EQ(control<QLineEdit>(kFormat)->text(), "%n %t");
    control<QLineEdit>(kFormat)->clear();
    restart();
    EXPECT_EQ(control<QLineEdit>(kFormat)->text(), "%k-%t");
    QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
    // The default shown after the restart is supplied on loading and is not written to the
    // profile.
    EXPECT_FALSE(ini.contains("CDDB/Format"));
}

// A new profile names discs out of the box: MusicBrainz is asked.
TEST_F(CddbPageTest, MusicBrainzTheControlsStartOnWithTheMainServer)
{
    open();
    ASSERT_NE(useMusicBrainz(), nullptr);
    ASSERT_NE(server(), nullptr);
    EXPECT_EQ(useMusicBrainz()->text(), "Use &MusicBrainz");
    EXPECT_TRUE(useMusicBrainz()->isChecked());
    EXPECT_EQ(server()->text(), "https://musicbrainz.org");
    EXPECT_EQ(server()->maxLength(), 256);
    auto *label = findControl<QLabel>(page.get(), 423);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "MusicBrain&z server");
    // The buddy is what lets the label's mnemonic, Alt+Z, move the focus to the field.
    EXPECT_EQ(label->buddy(), server());

    const CddbSettings settings = cddbSettingsOf(*page);
    EXPECT_TRUE(settings.useMusicBrainz);
    EXPECT_EQ(settings.musicBrainzServer, "https://musicbrainz.org");
}

// The AccurateRip and Cover Art Archive servers: their defaults, a mirror
// kept in the profile, an emptied field asking the default again.
TEST_F(CddbPageTest, TheAccurateRipAndCoverServersComeBackFromTheProfile)
{
    const struct {
        int id;
        int labelId;
        const char *label;
        const char *key;
        const char *fallback;
        // A pointer to member, so that one loop can check the matching CddbSettings string for
        // either field.
        std::string CddbSettings::*value;
    } fields[] = {{cddbpage::kAccurateRipServer, 425, "AccurateRip server", "CDDB/AccurateRip server",
                   "http://www.accuraterip.com", &CddbSettings::accurateRipServer},
                  {cddbpage::kCoverArtServer, 427, "Cover art server", "CDDB/Cover art server",
                   "https://coverartarchive.org", &CddbSettings::coverArtServer}};
    open();
    for (const auto &field : fields) {
        auto *edit = control<QLineEdit>(field.id);
        ASSERT_NE(edit, nullptr) << field.key;
        EXPECT_EQ(edit->text(), field.fallback);
        EXPECT_FALSE(edit->toolTip().isEmpty());
        auto *label = findControl<QLabel>(page.get(), field.labelId);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), field.label);
        EXPECT_EQ(label->buddy(), edit);
        // The control's id serves as the port, which gives the two fields different values and
        // exposes a mix-up between them.
        edit->setText(QStringLiteral("http://127.0.0.1:%1").arg(field.id));
    }
    restart();
    for (const auto &field : fields) {
        EXPECT_EQ(control<QLineEdit>(field.id)->text(), QStringLiteral("http://127.0.0.1:%1").arg(field.id));
        EXPECT_EQ(cddbSettingsOf(*page).*field.value, "http://127.0.0.1:" + std::to_string(field.id));
        control<QLineEdit>(field.id)->clear();
        // The fallback already applies to the settings value while the field is still empty,
        // before anything is saved.
        EXPECT_EQ(cddbSettingsOf(*page).*field.value, field.fallback);
    }
    restart();
    QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
    for (const auto &field : fields) {
        EXPECT_EQ(control<QLineEdit>(field.id)->text(), field.fallback);
        EXPECT_FALSE(ini.contains(QLatin1String(field.key))) << field.key;
    }
}

// The file name formats tell their % codes; the fallback format what it is.
TEST_F(CddbPageTest, TheFormatFieldsExplainTheirCodes)
{
    open();
    for (const int id : {kFormat, kFallbackFormat}) {
        const QString tip = control<QLineEdit>(id)->toolTip();
        // The comparison is case-sensitive, so "%c" and "%C", like "%s" and "%S", must both be in
        // the tip.
        for (const char *code : {"%k track number", "%t title", "%a artist", "%l album", "%y year", "%g genre",
                                 "%c comment", "%C the CD comment field", "%m", "%s", "%S", "%%"})
            EXPECT_TRUE(tip.contains(QLatin1String(code))) << id << " " << code << " in " << tip.toStdString();
    }
    EXPECT_TRUE(control<QLineEdit>(kFallbackFormat)->toolTip().contains("no source named"));
    EXPECT_EQ(findControl<QLabel>(page.get(), 420)->toolTip(), control<QLineEdit>(kFallbackFormat)->toolTip());
}

TEST_F(CddbPageTest, MusicBrainzTheSettingsComeBackFromTheProfileAndReachTheJobs)
{
    open();
    useMusicBrainz()->setChecked(true);
    server()->setText(QStringLiteral("http://mirror.example:5000"));
    // Taken before restart(), so the value comes from the controls as they stand and not from the
    // profile.
    const CddbSettings settings = cddbSettingsOf(*page);
    EXPECT_TRUE(settings.useMusicBrainz);
    EXPECT_EQ(settings.musicBrainzServer, "http://mirror.example:5000");
    restart();
    EXPECT_TRUE(useMusicBrainz()->isChecked());
    EXPECT_EQ(server()->text(), "http://mirror.example:5000");
    {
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
    // The cleared box is stored as "false" and its key is not dropped: a profile without the key
    // starts with the box checked.
    EXPECT_EQ(ini.value("CDDB/Use MusicBrainz").toString(), "false");
}

TEST_F(CddbPageTest, MusicBrainzTheMnemonicsReachTheNewControls)
{
    open();
    page->show();
    page->activateWindow();
    // Qt delivers mnemonics only to an active window, so the key presses have to wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QTest::keyClick(page.get(), Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), server());
    QTest::keyClick(page.get(), Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return useMusicBrainz()->isChecked(); }));
}

} // namespace

namespace {

// The page's settings value is what its controls show, selections of the
// server lists included, and showing a value sets every control.
TEST_F(CddbPageTest, TheSettingsValueFollowsTheControlsBothWays)
{
    open();
    auto *cddbPage = qobject_cast<cddb::CddbPage *>(page->page());
    ASSERT_NE(cddbPage, nullptr);
    // A default-constructed CddbSettings must equal what an empty profile shows, so a default
    // changed in one place has to change in the other too.
    EXPECT_EQ(cddbPage->settings(), CddbSettings{});
    EXPECT_TRUE(cddbPage->settings().useMusicBrainz) << "a new profile asks MusicBrainz";
    CddbSettings settings;
    settings.servers = {{"a.example:888", false}, {"b.example:888", true}};
    settings.httpServers = {{"http://h.example/cddb.cgi", true}};
    settings.useHttp = true;
    settings.tryAll = true;
    settings.proxy = "http://proxy:3128";
    settings.email = "me@example.org";
    settings.format = "%a";
    settings.fallbackFormat = "%k";
    settings.useMusicBrainz = true;
    settings.musicBrainzServer = "http://127.0.0.1:5000";
    settings.accurateRipServer = "http://127.0.0.1:5001";
    settings.coverArtServer = "http://127.0.0.1:5002";
    // No restart() follows, so the checks below see what setSettings() itself did to the dialog.
    cddbPage->setSettings(settings);
    EXPECT_EQ(cddbPage->settings(), settings);
    EXPECT_EQ(cddbSettingsOf(*page), settings);
    // The widgets are read directly as well, since a page that merely remembered the value would
    // pass the comparisons above.
    auto *servers = findControl<QListWidget>(page.get(), 402);
    ASSERT_EQ(servers->count(), 2);
    EXPECT_FALSE(servers->item(0)->isSelected());
    EXPECT_TRUE(servers->item(1)->isSelected());
    EXPECT_EQ(findControl<QLineEdit>(page.get(), 414)->text(), "http://proxy:3128");
}

} // namespace
