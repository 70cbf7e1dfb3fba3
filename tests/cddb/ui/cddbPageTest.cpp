#include "cddb/ui/cddbPage.h"
#include "core/profile.h"
#include "resources/dialogs.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace cddbpage;

class CddbPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // The profile is kept here: the current directory holds one.
        ASSERT_TRUE(QFile(QStringLiteral("QUENDRIL.INI")).open(QIODevice::WriteOnly));
    }

    void TearDown() override
    {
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
        page->page()->save();
        open();
    }

    template <typename T> T *control(int id) { return findControl<T>(page.get(), id); }

    void add(int button, const QString &text)
    {
        control<QLineEdit>(kNewServer)->setText(text);
        click(button);
    }

    void click(int button) { control<QPushButton>(button)->click(); }

    QTemporaryDir dir;
    QString previous;
    std::unique_ptr<PageDialog> page;
};

TEST_F(CddbPageTest, FirstStartShowsDefaults)
{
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
    add(kAddServer, "two.example:8880"); // no duplicate check
    add(kAddServer, "");                 // nothing added
    add(kAddHttpServer, "http://three.example:80/~cddb/cddb.cgi");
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
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    for (const char *line : {"Servers=one.example:8880, two.example:8880, two.example:8880\n", "Selected%20servers=1\n",
                             "HTTP%20servers=http://three.example:80/~cddb/cddb.cgi\n", "Try%20All=true\n",
                             "Use%20HTTP=false\n", "E-Mail=me@example.org\n"})
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.constData();
    EXPECT_FALSE(text.contains("Selected%20HTTP%20servers")) << "nothing selected, nothing stored";
    EXPECT_FALSE(text.contains("@ByteArray")) << text.constData();
}

TEST_F(CddbPageTest, DeleteRemovesSelectedAndEmptiedListStaysEmpty)
{
    open();
    add(kAddServer, "a:8880");
    add(kAddServer, "b:8880");
    add(kAddServer, "c:8880");
    control<QListWidget>(kServers)->item(0)->setSelected(true);
    control<QListWidget>(kServers)->item(2)->setSelected(true);
    click(kDeleteServer);
    ASSERT_EQ(control<QListWidget>(kServers)->count(), 1);
    EXPECT_EQ(control<QListWidget>(kServers)->item(0)->text(), "b:8880");
    restart();

    control<QListWidget>(kServers)->item(0)->setSelected(true);
    click(kDeleteServer);
    restart();
    EXPECT_EQ(control<QListWidget>(kServers)->count(), 0);
}

TEST_F(CddbPageTest, EachDeleteButtonDeletesFromItsOwnList)
{
    open();
    add(kAddServer, "a:8880");
    add(kAddHttpServer, "http://h.example:80/~cddb/cddb.cgi");
    control<QListWidget>(kServers)->item(0)->setSelected(true);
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
    control<QLineEdit>(kFormat)->setText("%n %t");
    restart();
    EXPECT_EQ(control<QLineEdit>(kFormat)->text(), "%n %t");
    control<QLineEdit>(kFormat)->clear();
    restart();
    EXPECT_EQ(control<QLineEdit>(kFormat)->text(), "%k-%t");
    QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
    EXPECT_FALSE(ini.contains("CDDB/Format"));
}

} // namespace
