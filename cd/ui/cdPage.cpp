#include "cd/ui/cdPage.h"

#include "app/core/controlId.h"
#include "app/core/profile.h"
#include "cd/cdDrives.h"
#include "resources/controls.h"
#include "tools/toolLists.h"
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr const char *kApplication = "CD";
constexpr std::size_t kTextCapacity = 512; // texts are read with at most 511 characters

// Sets a box's entry text, so a saved choice shows even when it is not
// among the items.
void setBoxText(QComboBox *box, const QString &text)
{
    if (auto *list = qobject_cast<DropDownList *>(box))
        list->setEntryText(text);
    else if (box)
        box->setCurrentText(text);
}

QString boxText(const QComboBox *box)
{
    if (auto *list = qobject_cast<const DropDownList *>(box))
        return list->entryText();
    return box ? box->currentText() : QString();
}

class CdPage final : public PageProcedure {
public:
    void initDialog(PageDialog &page) override
    {
        grabberList = readGrabberDefinitions();
        if (auto *box = findControl<QComboBox>(&page, cdpage::kGrabberBox)) {
            for (const GrabberEntry &entry : grabberList)
                box->addItem(QString::fromUtf8(entry.grabberid.c_str()));
            box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        }
        if (auto *title = findControl<QLineEdit>(&page, cdpage::kTitle))
            title->setText(QStringLiteral("Title"));
        if (auto *box = findControl<QComboBox>(&page, cdpage::kDriveBox)) {
            for (const std::string &drive : listCdDrives())
                box->addItem(QString::fromStdString(drive));
            if (box->count() > 0)
                box->setCurrentIndex(0);
        }
        load(page);
    }

    void closePage(PageDialog &page) override
    {
        grabberList.clear();
        save(page);
    }

private:
    // A text key that is missing or empty leaves the control as it is.
    static void loadText(ProfileHandle profile, const char *key, const std::function<void(const QString &)> &set)
    {
        const QString text = readProfileString(profile, kApplication, key, kTextCapacity);
        if (!text.isEmpty())
            set(text);
    }

    static void loadFlag(ProfileHandle profile, PageDialog &page, const char *key, int id)
    {
        if (auto *box = findControl<QCheckBox>(&page, id))
            box->setChecked(readProfileFlag(profile, kApplication, key, box->isChecked()));
    }

    static void loadEdit(ProfileHandle profile, PageDialog &page, const char *key, int id)
    {
        if (auto *edit = findControl<QLineEdit>(&page, id))
            loadText(profile, key, [edit](const QString &text) { edit->setText(text); });
    }

    static void saveEdit(ProfileHandle profile, PageDialog &page, const char *key, int id)
    {
        if (auto *edit = findControl<QLineEdit>(&page, id))
            writeProfileString(profile, kApplication, key, edit->text());
    }

    static void saveFlag(ProfileHandle profile, PageDialog &page, const char *key, int id)
    {
        if (auto *box = findControl<QCheckBox>(&page, id))
            writeProfileFlag(profile, kApplication, key, box->isChecked());
    }

    static void load(PageDialog &page)
    {
        ProfileSession profile;
        if (!profile)
            return;
        auto *grabber = findControl<QComboBox>(&page, cdpage::kGrabberBox);
        auto *drive = findControl<QComboBox>(&page, cdpage::kDriveBox);
        loadText(profile.get(), "Grabber", [grabber](const QString &text) { setBoxText(grabber, text); });
        loadText(profile.get(), "Drive", [drive](const QString &text) { setBoxText(drive, text); });
        loadEdit(profile.get(), page, "TempDir", cdpage::kTempDir);
        loadEdit(profile.get(), page, "Custom", cdpage::kCustom);
        loadFlag(profile.get(), page, "SuperGrab", cdpage::kSuperGrab);
        loadFlag(profile.get(), page, "Use CDDB", cdpage::kUseCddb);
        loadEdit(profile.get(), page, "Title", cdpage::kTitle);
        loadEdit(profile.get(), page, "Artist", cdpage::kArtist);
        loadEdit(profile.get(), page, "Comments", cdpage::kComment);
        loadEdit(profile.get(), page, "Category", cdpage::kCategory);
    }

    static void save(PageDialog &page)
    {
        ProfileSession profile;
        if (!profile)
            return;
        writeProfileString(profile.get(), kApplication, "Grabber",
                           boxText(findControl<QComboBox>(&page, cdpage::kGrabberBox)));
        writeProfileString(profile.get(), kApplication, "Drive",
                           boxText(findControl<QComboBox>(&page, cdpage::kDriveBox)));
        saveEdit(profile.get(), page, "TempDir", cdpage::kTempDir);
        saveEdit(profile.get(), page, "Custom", cdpage::kCustom);
        saveFlag(profile.get(), page, "SuperGrab", cdpage::kSuperGrab);
        saveFlag(profile.get(), page, "Use CDDB", cdpage::kUseCddb);
        saveEdit(profile.get(), page, "Title", cdpage::kTitle);
        saveEdit(profile.get(), page, "Artist", cdpage::kArtist);
        saveEdit(profile.get(), page, "Comments", cdpage::kComment);
        saveEdit(profile.get(), page, "Category", cdpage::kCategory);
    }
};

} // namespace

std::unique_ptr<PageProcedure> makeCdPage()
{
    return std::make_unique<CdPage>();
}
