#include "cd/ui/cdPage.h"
#include "app/core/controlId.h"
#include "app/core/profile.h"
#include "resources/controls.h"
#include "resources/dialogs.h"
#include "tools/toolLists.h"
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr const char *kToolFile = "grabberid=cd-paranoia\n"
                                  "grabberexe=cd-paranoia\n"
                                  "grabberid=cdparanoia\n"
                                  "grabberexe=cdparanoia\n";

// A CD page in a directory of its own, with its tool file.
class CdPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QFile file(QStringLiteral("quendril.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kToolFile);
    }

    void TearDown() override
    {
        page.reset();
        QDir::setCurrent(previous);
    }

    void open()
    {
        page.reset(createDialog(100));
        page->setProcedure(makeCdPage());
        page->initDialog();
    }

    template <typename T> T *control(int id) { return findControl<T>(page.get(), id); }

    QTemporaryDir dir;
    QString previous;
    std::unique_ptr<PageDialog> page;
};

TEST_F(CdPageTest, FreshProfileShowsDefaults)
{
    open();
    EXPECT_EQ(control<QLineEdit>(cdpage::kTitle)->text(), "Title");
    auto *grabber = control<DropDownList>(cdpage::kGrabberBox);
    ASSERT_EQ(grabber->count(), 2);
    EXPECT_EQ(grabber->entryText(), "cd-paranoia");
    EXPECT_FALSE(control<QCheckBox>(cdpage::kUseCddb)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(cdpage::kSuperGrab)->isChecked());
    ASSERT_EQ(grabberList.size(), 2u);
    EXPECT_EQ(grabberList[1].grabberid, "cdparanoia");

    page->closePage();
    EXPECT_TRUE(grabberList.empty());
}

TEST_F(CdPageTest, SettingsComeBackAfterRestart)
{
    open();
    control<DropDownList>(cdpage::kGrabberBox)->setEntryText("cdparanoia");
    control<QComboBox>(cdpage::kDriveBox)->setCurrentText("/tmp/disc image.cue");
    control<QLineEdit>(cdpage::kTempDir)->setText("/tmp/wav");
    control<QLineEdit>(cdpage::kArtist)->setText("Ärtist");
    control<QCheckBox>(cdpage::kSuperGrab)->setChecked(true);
    page->closePage();

    open();
    EXPECT_EQ(control<DropDownList>(cdpage::kGrabberBox)->entryText(), "cdparanoia");
    EXPECT_EQ(control<QComboBox>(cdpage::kDriveBox)->currentText(), "/tmp/disc image.cue");
    EXPECT_EQ(control<QLineEdit>(cdpage::kTempDir)->text(), "/tmp/wav");
    EXPECT_EQ(control<QLineEdit>(cdpage::kArtist)->text(), "Ärtist");
    EXPECT_TRUE(control<QCheckBox>(cdpage::kSuperGrab)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(cdpage::kUseCddb)->isChecked());
}

TEST_F(CdPageTest, GrabberNotInToolFileStillShows)
{
    {
        ProfileSession profile;
        writeProfileString(profile.get(), "CD", "Grabber", "retired-grabber");
    }
    open();
    EXPECT_EQ(control<DropDownList>(cdpage::kGrabberBox)->entryText(), "retired-grabber");
}

TEST_F(CdPageTest, ClearedFieldRemovesItsKey)
{
    open();
    control<QLineEdit>(cdpage::kTempDir)->setText("/tmp/wav");
    page->closePage();
    open();
    control<QLineEdit>(cdpage::kTempDir)->clear();
    page->closePage();

    QSettings ini(QStringLiteral("QUENDRIL.INI"), QSettings::IniFormat);
    EXPECT_FALSE(ini.contains(QStringLiteral("CD/TempDir")));
    EXPECT_TRUE(ini.contains(QStringLiteral("CD/Title")));
}

} // namespace
