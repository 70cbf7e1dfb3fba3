#include "cd/ui/cdPage.h"

#include "cd/cdDrive.h"
#include "cd/cdDrives.h"
#include "cd/cdSettings.h"
#include "cd/trackRecord.h"
#include "cd/ui/trackList.h"
#include "cddb/ui/fuzzyMatch.h"
#include "core/profile.h"
#include "core/strings.h"
#include "names/lookupJobs.h"
#include "ui/dialogs/controls.h"
#include "ui/dialogs/menus.h"
#include "ui/dialogs/pageControls.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <iterator>
#include <utility>

namespace cd {

namespace {

// A page on a dialog its builder did not make has no controls.
const CdPageControls &controlsOf(const PageDialog &dialog)
{
    static const CdPageControls none;
    const auto *controls = dialog.controls<CdPageControls>();
    return controls ? *controls : none;
}

} // namespace

CdPage::CdPage(PageDialog &dialog, std::vector<GrabberEntry> grabbers, LookupJobs *jobs,
               std::function<CddbSettings()> cddbSettings)
    : Page(dialog), grabbers_(std::move(grabbers)), jobs_(jobs), cddbSettings_(std::move(cddbSettings)),
      ui_(controlsOf(dialog)), tracks_(dialog)
{
    // The popup menus' items come here, each to its own command.
    tracks_.popup().loadMenu = [this](int menuId, QWidget *parent) {
        QMenu *menu = loadMenu(menuId, parent);
        if (menu)
            connectMenu(*menu);
        return menu;
    };
    if (ui_.play)
        connect(ui_.play, &QPushButton::clicked, this, &CdPage::playCursored);
    if (ui_.stop)
        connect(ui_.stop, &QPushButton::clicked, this, &CdPage::stop);
    if (ui_.refresh)
        connect(ui_.refresh, &QPushButton::clicked, this, &CdPage::refresh);
    tracks_.setFileNameFormat([this] { return this->cddbSettings().format; });
    if (jobs_) {
        connect(jobs_, &LookupJobs::busyChanged, this, [this](bool busy) {
            jobRunning_ = busy;
            if (ui_.refresh)
                ui_.refresh->setEnabled(!busy);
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

void CdPage::connectMenu(QMenu &menu)
{
    const std::pair<int, void (CdPage::*)()> commands[] = {
        {cdpage::kPlay, &CdPage::play}, {cdpage::kStop, &CdPage::stop}, {cdpage::kRefresh, &CdPage::refresh}};
    for (QAction *action : menu.findChildren<QAction *>()) {
        const int id = controlId(action);
        if (id == 0 || action->menu())
            continue;
        const auto *command = std::find_if(std::begin(commands), std::end(commands),
                                           [id](const auto &entry) { return entry.first == id; });
        if (command != std::end(commands))
            connect(action, &QAction::triggered, this, command->second);
        else // the list's own view commands
            connect(action, &QAction::triggered, this, [this, id] { tracks_.viewCommand(id); });
    }
    // One lookup at a time: Refresh waits while a job runs.
    if (QAction *refresh = findMenuItem(&menu, cdpage::kRefresh))
        refresh->setEnabled(!jobRunning_);
}

CdPage::~CdPage() = default;

void CdPage::load()
{
    tracks_.setUp();
    if (ui_.grabber) {
        for (const GrabberEntry &entry : grabbers_)
            ui_.grabber->addItem(QString::fromUtf8(entry.grabberid.c_str()));
        ui_.grabber->setCurrentIndex(ui_.grabber->count() > 0 ? 0 : -1);
    }
    if (ui_.title)
        ui_.title->setText(tr("Title"));
    if (ui_.drive) {
        for (const std::string &drive : listCdDrives())
            ui_.drive->addItem(QString::fromStdString(drive));
        if (ui_.drive->count() > 0)
            ui_.drive->setCurrentIndex(0);
    }
    const Profile profile;
    if (!profile)
        return;
    CdSettings stored = settings();
    loadCdSettings(profile, stored);
    setSettings(stored);
    loadContainerInfo(profile);
}

void CdPage::save()
{
    Profile profile;
    if (profile) {
        saveCdSettings(profile, settings());
        if (const ModelList *list = tracks_.list())
            writeContainerInfo(profile, kSettingsGroup, list->containerInfo());
    }
    tracks_.release();
}

namespace {

QString textOf(const QLineEdit *edit)
{
    return edit ? edit->text() : QString();
}

void setTextOf(QLineEdit *edit, const QString &text)
{
    if (edit)
        edit->setText(text);
}

bool checkedOf(const QCheckBox *box)
{
    return box && box->isChecked();
}

void setCheckedOf(QCheckBox *box, bool checked)
{
    if (box)
        box->setChecked(checked);
}

} // namespace

CdSettings CdPage::settings() const
{
    CdSettings settings;
    settings.grabber = boxText(ui_.grabber);
    settings.drive = boxText(ui_.drive);
    settings.tempDir = textOf(ui_.tempDir);
    settings.custom = textOf(ui_.custom);
    settings.superGrab = checkedOf(ui_.superGrab);
    settings.useCddb = checkedOf(ui_.useCddb);
    settings.title = textOf(ui_.title);
    settings.artist = textOf(ui_.artist);
    settings.comments = textOf(ui_.comment);
    settings.category = textOf(ui_.category);
    return settings;
}

// A text the box shows already stays as it is: setting the same text again
// would forget which item is chosen.
void CdPage::setSettings(const CdSettings &settings)
{
    for (auto [box, text] : {std::pair<QComboBox *, const QString *>{ui_.grabber, &settings.grabber},
                             std::pair<QComboBox *, const QString *>{ui_.drive, &settings.drive}})
        if (box && boxText(box) != *text)
            setBoxText(box, *text);
    setTextOf(ui_.tempDir, settings.tempDir);
    setTextOf(ui_.custom, settings.custom);
    setCheckedOf(ui_.superGrab, settings.superGrab);
    setCheckedOf(ui_.useCddb, settings.useCddb);
    setTextOf(ui_.title, settings.title);
    setTextOf(ui_.artist, settings.artist);
    setTextOf(ui_.comment, settings.comments);
    setTextOf(ui_.category, settings.category);
}

QString CdPage::drive() const
{
    return boxText(ui_.drive);
}

void CdPage::setDrive(const QString &drive)
{
    if (ui_.drive)
        ui_.drive->setEditText(drive);
}

QString CdPage::grabber() const
{
    return boxText(ui_.grabber);
}

QString CdPage::tempDirectory() const
{
    return textOf(ui_.tempDir);
}

QString CdPage::grabberOptions() const
{
    return textOf(ui_.custom);
}

bool CdPage::superGrab() const
{
    return checkedOf(ui_.superGrab);
}

bool CdPage::useCddb() const
{
    return checkedOf(ui_.useCddb);
}

void CdPage::menuItem(QAction *action)
{
    tracks_.viewCommand(controlId(action));
}

void CdPage::playCursored()
{
    ModelList *list = tracks_.list();
    tracks_.popup().setRow(list, list ? list->currentRow() : -1);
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
    const auto text = [](const QLineEdit *edit) { return textOf(edit).toStdString(); };
    RefreshRequest request;
    request.driveText = ui_.drive ? ui_.drive->currentText().toStdString() : std::string();
    request.texts = {text(ui_.artist), text(ui_.title), text(ui_.comment), text(ui_.category)};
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
    const int row = tracks_.popup().row();
    if (row < 0 || row >= tracks_.model().size())
        return;
    const TrackRecord &track = tracks_.model().row(row).track;
    playTrackOnDrive(driveText(), std::uint8_t(track.trackNumber & 0xFF));
}

std::string CdPage::driveText() const
{
    return cutUtf8(boxText(ui_.drive).toStdString(), kSettingTextBytes);
}

// The track list's view; the mini-icons flag follows its bit.
void CdPage::loadContainerInfo(const Profile &profile)
{
    ModelList *list = tracks_.list();
    if (!list)
        return;
    ContainerInfo saved = list->containerInfo();
    if (readContainerInfo(profile, kSettingsGroup, saved)) {
        // The left pane ends where the profile says (the track number kept
        // beside the name, say), as the view and the split bar do.
        list->setContainerInfo(saved, CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR);
        tracks_.setMiniIcons((saved.attributes & CV_MINI) != 0);
    }
}

} // namespace cd
