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
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr const char *kApplication = "CD";
constexpr const char *kContainerInfoKey = "ContainerInfo";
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
    explicit CdPageProcedure(const std::vector<GrabberEntry> &grabbers) : grabbers_(grabbers) {}

    void initDialog(PageDialog &page) override
    {
        tracks_.setUp(page);
        if (auto *box = findControl<QComboBox>(&page, cdpage::kGrabberBox)) {
            for (const GrabberEntry &entry : grabbers_)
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

    void load(PageDialog &page)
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
        loadContainerInfo(profile.get());
    }

    // The track list's view; the mini-icons flag follows its bit.
    void loadContainerInfo(ProfileHandle profile)
    {
        ListWidget *list = tracks_.list();
        if (!list)
            return;
        QByteArray bytes(qsizetype(ContainerInfo::kSize), '\0');
        if (readProfileItem(profile, kApplication, kContainerInfoKey, bytes.data(), ContainerInfo::kSize, false) !=
            ContainerInfo::kSize)
            return;
        if (const std::optional<ContainerInfo> saved = ContainerInfo::fromBytes(bytes)) {
            list->setContainerInfo(*saved, CMA_FLWINDOWATTR | CMA_XVERTSPLITBAR);
            tracks_.setMiniIcons((saved->attributes & CV_MINI) != 0);
        }
    }

    void save(PageDialog &page) const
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
        if (const ListWidget *list = tracks_.list()) {
            const QByteArray info = list->containerInfo().toBytes();
            writeProfileItem(profile.get(), kApplication, kContainerInfoKey, info.constData(),
                             std::size_t(info.size()));
        }
    }

    const std::vector<GrabberEntry> &grabbers_;
    TrackList tracks_;
};

} // namespace

std::unique_ptr<PageProcedure> makeCdPage(const std::vector<GrabberEntry> &grabbers)
{
    return std::make_unique<CdPageProcedure>(grabbers);
}
