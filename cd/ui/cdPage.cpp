#include "cd/ui/cdPage.h"

#include "core/controlId.h"
#include "core/messages.h"
#include "core/profile.h"
#include "core/shared.h"
#include "core/strings.h"
#include "cd/cdDrive.h"
#include "cd/cdDrives.h"
#include "cd/trackRecord.h"
#include "cd/ui/trackList.h"
#include "cddb/cddbTypes.h"
#include "cddb/ui/fuzzyMatch.h"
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

class CdPageProcedure final : public PageProcedure {
public:
    void initDialog(PageDialog &page) override
    {
        tracks_.setUp(page);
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
        tracks_.release();
    }

    void command(PageDialog &page, int id) override
    {
        switch (id) {
        case cdpage::kPlayButton:
            tracks_.popup().list = tracks_.list();
            tracks_.popup().record =
                tracks_.list() ? tracks_.list()->nextRecordWithEmphasis(nullptr, CRA_CURSORED) : nullptr;
            play(page);
            return;
        case cdpage::kPlay:
            play(page);
            return;
        case cdpage::kStopButton:
        case cdpage::kStop:
            stopDrive(driveText(page));
            return;
        case cdpage::kRefreshButton:
        case cdpage::kRefresh:
            // The worker reads the disc and answers with the same message.
            if (workerWindowHandle)
                postProgramMessage(workerWindowHandle, msg::lookupDisc, reinterpret_cast<std::intptr_t>(&page), 0);
            return;
        default:
            tracks_.viewCommand(id);
            return;
        }
    }

    void control(PageDialog &page, int id, int code, void *data) override
    {
        if (id == cdpage::kTrackList)
            tracks_.control(page, code, data);
    }

    bool programMessage(PageDialog &page, const ProgramEvent &message) override
    {
        switch (message.message()) {
        case msg::lookupDisc:
            tracks_.buildTrackList(page);
            return true;
        case msg::showMatchDialog:
            // Sent by the lookup, which waits until the user has chosen.
            if (auto *choice = reinterpret_cast<CddbMatch *>(message.mp2()))
                showFuzzyMatchDialog(&page, reinterpret_cast<const CddbMatch *>(message.mp1()), *choice);
            return true;
        case msg::WM_MENUEND:
            tracks_.menuEnd(reinterpret_cast<const QMenu *>(message.mp2()));
            return true;
        default:
            return false;
        }
    }

    // The bitrate may have changed on the MP3 page meanwhile.
    void shown(PageDialog &) override { tracks_.refreshMp3SizesIfChanged(); }

private:
    // Plays the track of the popup's record; nothing without one.
    void play(PageDialog &page)
    {
        const ListRecord *record = tracks_.popup().record;
        if (!listHoldsRecord(tracks_.list(), record))
            return;
        if (const TrackRecord *track = record->fields<TrackRecord>())
            playTrackOnDrive(driveText(page), std::uint8_t(track->trackNumber & 0xFF));
    }

    static std::string driveText(PageDialog &page)
    {
        return cutUtf8(boxText(findControl<QComboBox>(&page, cdpage::kDriveBox)).toStdString(), kTextCapacity - 1);
    }

    // A text key that is missing or empty leaves the control as it is.
    static void loadText(const Profile &profile, const char *key, const std::function<void(const QString &)> &set)
    {
        const QString text = profile.readText(kApplication, key, kTextCapacity - 1);
        if (!text.isEmpty())
            set(text);
    }

    static void loadFlag(const Profile &profile, PageDialog &page, const char *key, int id)
    {
        if (auto *box = findControl<QCheckBox>(&page, id))
            box->setChecked(profile.readBool(kApplication, key, box->isChecked()));
    }

    static void loadEdit(const Profile &profile, PageDialog &page, const char *key, int id)
    {
        if (auto *edit = findControl<QLineEdit>(&page, id))
            loadText(profile, key, [edit](const QString &text) { edit->setText(text); });
    }

    static void saveEdit(Profile &profile, PageDialog &page, const char *key, int id)
    {
        if (auto *edit = findControl<QLineEdit>(&page, id))
            profile.writeText(kApplication, key, edit->text());
    }

    static void saveFlag(Profile &profile, PageDialog &page, const char *key, int id)
    {
        if (auto *box = findControl<QCheckBox>(&page, id))
            profile.writeBool(kApplication, key, box->isChecked());
    }

    void load(PageDialog &page)
    {
        const Profile profile;
        if (!profile)
            return;
        auto *grabber = findControl<QComboBox>(&page, cdpage::kGrabberBox);
        auto *drive = findControl<QComboBox>(&page, cdpage::kDriveBox);
        loadText(profile, "Grabber", [grabber](const QString &text) { setBoxText(grabber, text); });
        loadText(profile, "Drive", [drive](const QString &text) { setBoxText(drive, text); });
        loadEdit(profile, page, "TempDir", cdpage::kTempDir);
        loadEdit(profile, page, "Custom", cdpage::kCustom);
        loadFlag(profile, page, "SuperGrab", cdpage::kSuperGrab);
        loadFlag(profile, page, "Use CDDB", cdpage::kUseCddb);
        loadEdit(profile, page, "Title", cdpage::kTitle);
        loadEdit(profile, page, "Artist", cdpage::kArtist);
        loadEdit(profile, page, "Comments", cdpage::kComment);
        loadEdit(profile, page, "Category", cdpage::kCategory);
        loadContainerInfo(profile);
    }

    // The track list's view; the mini-icons flag follows its bit.
    void loadContainerInfo(const Profile &profile)
    {
        ListWidget *list = tracks_.list();
        if (!list)
            return;
        ContainerInfo saved = list->containerInfo();
        if (readContainerInfo(profile, kApplication, saved)) {
            list->setContainerInfo(saved, CMA_FLWINDOWATTR | CMA_XVERTSPLITBAR);
            tracks_.setMiniIcons((saved.attributes & CV_MINI) != 0);
        }
    }

    void save(PageDialog &page) const
    {
        Profile profile;
        if (!profile)
            return;
        profile.writeText(kApplication, "Grabber", boxText(findControl<QComboBox>(&page, cdpage::kGrabberBox)));
        profile.writeText(kApplication, "Drive", boxText(findControl<QComboBox>(&page, cdpage::kDriveBox)));
        saveEdit(profile, page, "TempDir", cdpage::kTempDir);
        saveEdit(profile, page, "Custom", cdpage::kCustom);
        saveFlag(profile, page, "SuperGrab", cdpage::kSuperGrab);
        saveFlag(profile, page, "Use CDDB", cdpage::kUseCddb);
        saveEdit(profile, page, "Title", cdpage::kTitle);
        saveEdit(profile, page, "Artist", cdpage::kArtist);
        saveEdit(profile, page, "Comments", cdpage::kComment);
        saveEdit(profile, page, "Category", cdpage::kCategory);
        if (const ListWidget *list = tracks_.list())
            writeContainerInfo(profile, kApplication, list->containerInfo());
    }

    TrackList tracks_;
};

} // namespace

std::unique_ptr<PageProcedure> makeCdPage()
{
    return std::make_unique<CdPageProcedure>();
}
