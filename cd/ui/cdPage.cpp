#include "cd/ui/cdPage.h"

#include "cd/cdDrive.h"
#include "cd/cdDrives.h"
#include "cd/trackRecord.h"
#include "cd/ui/trackList.h"
#include "names/lookupJobs.h"
#include "cddb/ui/fuzzyMatch.h"
#include "core/profile.h"
#include "core/strings.h"
#include "ui/dialogs/controls.h"
#include "ui/dialogs/menus.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

constexpr const char *kApplication = "CD";
constexpr std::size_t kTextCapacity = 512; // texts are read with at most 511 characters

} // namespace

namespace cd {

CdPage::CdPage(PageDialog &dialog, std::vector<GrabberEntry> grabbers, LookupJobs *jobs,
               std::function<CddbSettings()> cddbSettings)
    : Page(dialog), grabbers_(std::move(grabbers)), jobs_(jobs), cddbSettings_(std::move(cddbSettings)),
      driveBox_(findControl<QComboBox>(&dialog, cdpage::kDriveBox)),
      grabberBox_(findControl<QComboBox>(&dialog, cdpage::kGrabberBox)),
      title_(findControl<QLineEdit>(&dialog, cdpage::kTitle)),
      tempDir_(findControl<QLineEdit>(&dialog, cdpage::kTempDir)),
      custom_(findControl<QLineEdit>(&dialog, cdpage::kCustom)),
      superGrab_(findControl<QCheckBox>(&dialog, cdpage::kSuperGrab)),
      useCddb_(findControl<QCheckBox>(&dialog, cdpage::kUseCddb)), tracks_(dialog)
{
    // The popup menus' items come here.
    tracks_.popup().loadMenu = [this](int menuId, QWidget *parent) {
        QMenu *menu = loadMenu(menuId, parent);
        if (menu) {
            connect(menu, &QMenu::triggered, this, &CdPage::menuItem);
            // One lookup at a time: Refresh waits while a job runs.
            if (QAction *refresh = findMenuItem(menu, cdpage::kRefresh))
                refresh->setEnabled(!jobRunning_);
        }
        return menu;
    };
    connectButton(cdpage::kPlayButton, &CdPage::playCursored);
    connectButton(cdpage::kStopButton, &CdPage::stop);
    connectButton(cdpage::kRefreshButton, &CdPage::refresh);
    tracks_.setFileNameFormat([this] { return this->cddbSettings().format; });
    if (jobs_) {
        connect(jobs_, &LookupJobs::busyChanged, this, [this](bool busy) {
            jobRunning_ = busy;
            if (auto *button = findControl<QPushButton>(&this->dialog(), cdpage::kRefreshButton))
                button->setEnabled(!busy);
        });
        // A lookup that was cancelled waits for no answer any more: its
        // close-match dialog closes.
        connect(jobs_, &LookupJobs::matchChoiceWithdrawn, this, [this] {
            for (PageDialog *open : this->dialog().findChildren<PageDialog *>())
                if (open->dialogId() == fuzzymatch::kDialogId && open->isRunningModal())
                    open->dismiss(PageDialog::DID_CANCEL);
        });
        connect(jobs_, &LookupJobs::refreshFinished, this, &CdPage::refreshed);
        // The lookup waits until the user has chosen (or the dialog is
        // gone): the choice is fulfilled whatever happens here.
        connect(jobs_, &LookupJobs::matchChoiceRequested, this,
                [this](const std::vector<CddbMatch> &matches, const MatchPromise &choice) {
                    fulfilChoice(*choice, showFuzzyMatchDialog(&this->dialog(), matches));
                });
    }
}

CdPage::~CdPage() = default;

void CdPage::load()
{
    PageDialog &page = dialog();
    tracks_.setUp();
    if (grabberBox_) {
        for (const GrabberEntry &entry : grabbers_)
            grabberBox_->addItem(QString::fromUtf8(entry.grabberid.c_str()));
        grabberBox_->setCurrentIndex(grabberBox_->count() > 0 ? 0 : -1);
    }
    if (title_)
        title_->setText(tr("Title"));
    if (driveBox_) {
        for (const std::string &drive : listCdDrives())
            driveBox_->addItem(QString::fromStdString(drive));
        if (driveBox_->count() > 0)
            driveBox_->setCurrentIndex(0);
    }
    loadProfile(page);
}

void CdPage::save()
{
    saveProfile(dialog());
    tracks_.release();
}

QString CdPage::drive() const
{
    return boxText(driveBox_);
}

void CdPage::setDrive(const QString &drive)
{
    if (driveBox_)
        driveBox_->setEditText(drive);
}

QString CdPage::grabber() const
{
    return boxText(grabberBox_);
}

QString CdPage::tempDirectory() const
{
    return tempDir_ ? tempDir_->text() : QString();
}

QString CdPage::grabberOptions() const
{
    return custom_ ? custom_->text() : QString();
}

bool CdPage::superGrab() const
{
    return superGrab_ && superGrab_->isChecked();
}

bool CdPage::useCddb() const
{
    return useCddb_ && useCddb_->isChecked();
}

void CdPage::menuItem(QAction *action)
{
    switch (const int id = controlId(action)) {
    case cdpage::kPlay:
        play();
        return;
    case cdpage::kStop:
        stop();
        return;
    case cdpage::kRefresh:
        refresh();
        return;
    default:
        tracks_.viewCommand(id);
        return;
    }
}

void CdPage::playCursored()
{
    ListWidget *list = tracks_.list();
    tracks_.popup().list = list;
    tracks_.popup().record = list ? list->nextRecordWithEmphasis(nullptr, CRA_CURSORED) : nullptr;
    play();
}

void CdPage::stop()
{
    stopDrive(driveText());
}

void CdPage::refresh()
{
    // The settings count as they are now: a change while the disc is read
    // counts from the next Refresh.
    if (jobs_)
        jobs_->requestRefresh(refreshRequest());
}

CddbSettings CdPage::cddbSettings() const
{
    return cddbSettings_ ? cddbSettings_() : CddbSettings{};
}

RefreshRequest CdPage::refreshRequest() const
{
    const PageDialog &page = dialog();
    const auto text = [&page](int id) {
        const auto *edit = findControl<QLineEdit>(&page, id);
        return edit ? edit->text().toStdString() : std::string();
    };
    RefreshRequest request;
    request.driveText = driveBox_ ? driveBox_->currentText().toStdString() : std::string();
    request.texts = {text(cdpage::kArtist), text(cdpage::kTitle), text(cdpage::kComment), text(cdpage::kCategory)};
    request.useCddb = useCddb();
    request.cddb = cddbSettings();
    return request;
}

// A failed read of the disc leaves the list as it was. The names of the
// source that named the disc build it; a bare CDDB record (a stand-in for
// the jobs may give one) does as well.
void CdPage::refreshed(const RefreshResult &result)
{
    if (!result.toc)
        return;
    const CddbSettings &settings = result.request.cddb;
    if (result.names)
        tracks_.buildTrackList(*result.toc, &*result.names, result.request.texts, settings.format,
                               settings.fallbackFormat);
    else
        tracks_.buildTrackList(*result.toc, result.disc ? &*result.disc : nullptr, result.match, result.request.texts,
                               settings.format, settings.fallbackFormat);
}

void CdPage::play()
{
    const ListRecord *record = tracks_.popup().record;
    if (!listHoldsRecord(tracks_.list(), record))
        return;
    if (const TrackRecord *track = record->fields<TrackRecord>())
        playTrackOnDrive(driveText(), std::uint8_t(track->trackNumber & 0xFF));
}

std::string CdPage::driveText() const
{
    return cutUtf8(boxText(driveBox_).toStdString(), kTextCapacity - 1);
}

// A text key that is missing or empty leaves the control as it is.
void CdPage::loadText(const Profile &profile, const char *key, const std::function<void(const QString &)> &set)
{
    const QString text = profile.readText(kApplication, key, kTextCapacity - 1);
    if (!text.isEmpty())
        set(text);
}

void CdPage::loadFlag(const Profile &profile, PageDialog &page, const char *key, int id)
{
    if (auto *box = findControl<QCheckBox>(&page, id))
        box->setChecked(profile.readBool(kApplication, key, box->isChecked()));
}

void CdPage::loadEdit(const Profile &profile, PageDialog &page, const char *key, int id)
{
    if (auto *edit = findControl<QLineEdit>(&page, id))
        loadText(profile, key, [edit](const QString &text) { edit->setText(text); });
}

void CdPage::saveEdit(Profile &profile, PageDialog &page, const char *key, int id)
{
    if (auto *edit = findControl<QLineEdit>(&page, id))
        profile.writeText(kApplication, key, edit->text());
}

void CdPage::saveFlag(Profile &profile, PageDialog &page, const char *key, int id)
{
    if (auto *box = findControl<QCheckBox>(&page, id))
        profile.writeBool(kApplication, key, box->isChecked());
}

void CdPage::loadProfile(PageDialog &page)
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
void CdPage::loadContainerInfo(const Profile &profile)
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

void CdPage::saveProfile(PageDialog &page) const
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

} // namespace cd
