/*
 * Ties the controls of the CD page to the drives, the lookup jobs and the track list. load() fills
 * the boxes and applies the stored settings, and save() writes them back. refresh() hands the jobs
 * a copy of the present fields, and the answer arrives in refreshed(), which builds the track
 * list, notes which fields now show a disc's names and sets the cover. While a field shows such a
 * name, its NamedField keeps the user's own text in typed, and settings() stores that one.
 * Controls may be absent, so the code checks their pointers before use.
 */
#include "cd/ui/cdPage.h"

#include "cd/cdDrive.h"
#include "cd/cdDrives.h"
#include "cd/cdSettings.h"
#include "cd/trackRecord.h"
#include "cd/ui/trackList.h"
#include "cddb/ui/fuzzyMatch.h"
#include "core/profile.h"
#include "core/strings.h"
#include "names/discNames.h"
#include "names/lookupJobs.h"
#include "ui/dialogs/controls.h"
#include "ui/dialogs/menus.h"
#include "ui/dialogs/pageControls.h"
#include "ui/dialogs/pathChooser.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <utility>

namespace cd {

namespace {

// A page on a dialog its builder did not make has no controls.
const CdPageControls &controlsOf(const PageDialog &dialog)
{
    // Static, because the function returns a reference that must stay valid after the call.
    static const CdPageControls none;
    const auto *controls = dialog.controls<CdPageControls>();
    return controls ? *controls : none;
}

// What tells one disc from another: its table of contents.
std::vector<std::int32_t> discKey(const DiscToc &toc)
{
    // The key holds the first and last track, the lead-out and then the track starts in frames.
    // Tracks 1 to 2 starting at 150 and 15000 with the lead-out at 30000 give {1, 2, 30000, 150,
    // 15000}. Discs with equal tables count as the same disc.
    std::vector<std::int32_t> key{toc.firstTrack, toc.lastTrack, toc.leadOut.frames()};
    for (const TocEntry &entry : toc.trackTable)
        key.push_back(entry.start.frames());
    return key;
}

} // namespace

CdPage::CdPage(PageDialog &dialog, std::vector<GrabberEntry> grabbers, LookupJobs *jobs,
               std::function<CddbSettings()> cddbSettings)
    : Page(dialog), grabbers_(std::move(grabbers)), jobs_(jobs), cddbSettings_(std::move(cddbSettings)),
      ui_(controlsOf(dialog)), tracks_(dialog), chooser_(makeSystemPathChooser())
{
    // These pointers may be null; namedFields() leaves such fields out, which is why the loop
    // below connects without a check.
    artist_.edit = ui_.artist;
    title_.edit = ui_.title;
    comment_.edit = ui_.comment;
    category_.edit = ui_.category;
    // A change of a field that is not the naming of a disc makes its text
    // the user's.
    for (NamedField *field : namedFields())
        connect(field->edit, &QLineEdit::textChanged, this, [this, field] {
            // naming_ is set while refreshed() builds the list, so names written then leave typed
            // alone. With any other change, dropping typed makes the shown text count as the
            // user's again.
            if (!naming_)
                field->typed.reset();
        });
    if (ui_.chooseDrive)
        connect(ui_.chooseDrive, &QToolButton::clicked, this, &CdPage::chooseDiscImage);
    if (ui_.chooseTempDir)
        connect(ui_.chooseTempDir, &QToolButton::clicked, this, &CdPage::chooseTempDirectory);
    // Typing into the box and choosing an item are both followed, so the offset shown belongs to
    // the drive now named.
    if (ui_.drive) {
        connect(ui_.drive, &QComboBox::editTextChanged, this, &CdPage::showReadOffset);
        connect(ui_.drive, &QComboBox::currentTextChanged, this, &CdPage::showReadOffset);
    }
    // An edited offset is filed under the drive text the box holds at that moment, so each drive
    // keeps its own.
    if (ui_.readOffset)
        connect(ui_.readOffset, &QSpinBox::valueChanged, this, [this](int offset) {
            if (!showingOffset_)
                readOffsets_[drive()] = offset;
        });
    if (ui_.cover)
        ui_.cover->installEventFilter(this);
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
    // The format is asked for at each use instead of being copied now, so a later change of the
    // CDDB settings takes effect.
    tracks_.setFileNameFormat([this] { return this->cddbSettings().format; });
    if (jobs_) {
        connect(jobs_, &LookupJobs::busyChanged, this, [this](bool busy) {
            // Remembered besides disabling the button, because a popup menu loaded during the job
            // takes the state of its Refresh item from it in connectMenu().
            jobRunning_ = busy;
            if (ui_.refresh)
                ui_.refresh->setEnabled(!busy);
        });
        // A lookup that was cancelled waits for no answer any more: its
        // close-match dialog closes.
        connect(jobs_, &LookupJobs::matchChoiceWithdrawn, this, [this] {
            // The id and modal checks matter: other dialogs below this one, and a close-match
            // dialog that is not running, must stay untouched.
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
        // An entry without an id has no command to run, and one that carries a submenu only opens
        // it.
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
        // The drives are listed before the stored settings are applied, so that the first one is
        // merely the default and a stored drive replaces it.
        for (const std::string &drive : listCdDrives())
            ui_.drive->addItem(QString::fromStdString(drive));
        if (ui_.drive->count() > 0)
            ui_.drive->setCurrentIndex(0);
    }
    const Profile profile;
    if (!profile)
        return;
    // Starts from what the controls show now, so a value that loading does not touch keeps its
    // present state, such as the title set above.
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
    // Runs whether or not the profile could be opened, and last, because the list's layout is read
    // from tracks_ just before.
    tracks_.release();
}

namespace {

// This and the three helpers below accept a missing control: it reads as an empty text or as
// unchecked, and setting it does nothing.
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
    // The profile keeps what the user typed, never a disc's names.
    settings.title = typedText(ui_.title);
    settings.artist = typedText(ui_.artist);
    settings.comments = typedText(ui_.comment);
    settings.category = typedText(ui_.category);
    settings.readOffsets = readOffsets_;
    // An offset of 0 is also what showReadOffset() shows for a drive without an entry, so leaving
    // it out loses nothing. Only the copy is thinned; readOffsets_ keeps its entries.
    std::erase_if(settings.readOffsets, [](const auto &entry) { return entry.second == 0; });
    settings.ejectWhenDone = checkedOf(ui_.ejectWhenDone);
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
    // setText() emits textChanged only if the text differs. A field whose stored text equals the
    // one shown would therefore keep an old typed text, so it is dropped here explicitly.
    for (NamedField *field : namedFields())
        field->typed.reset();
    // With no disc remembered as named, the next refresh handles whatever disc it finds as a new
    // one.
    namedDisc_.clear();
    readOffsets_ = settings.readOffsets;
    // Needed although a change of the drive box already calls it: that happened above, while
    // readOffsets_ still held the former offsets.
    showReadOffset();
    setCheckedOf(ui_.ejectWhenDone, settings.ejectWhenDone);
}

std::vector<CdPage::NamedField *> CdPage::namedFields()
{
    std::vector<NamedField *> fields;
    for (NamedField *field : {&artist_, &title_, &comment_, &category_})
        if (field->edit)
            fields.push_back(field);
    return fields;
}

// Gives the user's text for a field that shows a disc's name, and the shown text otherwise. If the
// user typed "Me" and the disc put "Band" there, the result is "Me".
QString CdPage::typedText(const QLineEdit *edit) const
{
    for (const NamedField *field : {&artist_, &title_, &comment_, &category_})
        if (field->edit && field->edit == edit && field->typed)
            return *field->typed;
    return textOf(edit);
}

int CdPage::readOffset() const
{
    return ui_.readOffset ? ui_.readOffset->value() : 0;
}

bool CdPage::ejectWhenDone() const
{
    return checkedOf(ui_.ejectWhenDone);
}

void CdPage::showReadOffset()
{
    if (!ui_.readOffset)
        return;
    const auto found = readOffsets_.find(drive());
    // Showing an offset must not pass for an edit. With the signal let through, merely selecting a
    // drive could enter an offset for it in readOffsets_.
    const QSignalBlocker quiet(ui_.readOffset);
    ui_.readOffset->setValue(found != readOffsets_.end() ? found->second : 0);
}

// A null chooser is ignored, since the choose methods use chooser_ without a check.
void CdPage::setPathChooser(std::unique_ptr<PathChooser> chooser)
{
    if (chooser)
        chooser_ = std::move(chooser);
}

void CdPage::chooseDiscImage()
{
    // The drive text may be the path of an image, and then choosing starts in its folder. A device
    // such as /dev/sr0 is not a regular file, so the start is the home directory.
    const QFileInfo current(drive());
    const QString start = current.isFile() ? current.absolutePath() : QDir::homePath();
    const QString image =
        chooser_->chooseFile(&dialog(), tr("Choose a disc image"), start, tr("Disc images (*.cue *.toc *.nrg *.bin)"));
    if (!image.isEmpty())
        setDrive(image);
}

void CdPage::chooseTempDirectory()
{
    const QString current = tempDirectory();
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : QDir::homePath();
    QString folder = chooser_->chooseDirectory(&dialog(), tr("Choose the temporary directory"), start);
    if (folder.isEmpty() || !ui_.tempDir)
        return;
    // The stored directory ends in a slash: "/tmp/rip" becomes "/tmp/rip/", while "/" stays as it
    // is.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    ui_.tempDir->setText(folder);
}

void CdPage::setCover(const QByteArray &imageBytes)
{
    QPixmap picture;
    // Bytes that are empty or cannot be decoded clear the former picture, so a disc without a
    // cover does not show the last one's.
    if (imageBytes.isEmpty() || !picture.loadFromData(imageBytes)) {
        cover_ = QPixmap();
        coverImage_.clear();
        if (ui_.cover) {
            ui_.cover->clear();
            ui_.cover->hide();
        }
        return;
    }
    cover_ = picture;
    coverImage_ = imageBytes;
    if (!ui_.cover)
        return;
    // The preview grows with the font: a text height of 16 pixels gives a box of 96, in which a
    // 600 by 300 picture becomes 96 by 48. cover_ keeps the full size for showCoverLarger().
    const int side = 6 * ui_.cover->fontMetrics().height();
    ui_.cover->setPixmap(picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ui_.cover->show();
}

bool CdPage::eventFilter(QObject *watched, QEvent *event)
{
    // The click is consumed only when there is a picture to enlarge; other events go on to the
    // base class.
    if (ui_.cover && watched == ui_.cover && event->type() == QEvent::MouseButtonRelease && !cover_.isNull()) {
        showCoverLarger();
        return true;
    }
    return Page::eventFilter(watched, event);
}

// A plain window with the picture as large as it is, or as the screen
// leaves room for.
void CdPage::showCoverLarger()
{
    // The window is not modal and deletes itself when closed; as a child of the dialog it goes at
    // the latest with it. It shows its own QPixmap, so a later setCover() does not change it.
    auto *window = new QDialog(&dialog());
    window->setObjectName(QStringLiteral("coverWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(tr("Cover"));
    auto *layout = new QVBoxLayout(window);
    auto *picture = new QLabel(window);
    picture->setAccessibleName(tr("Cover"));
    QPixmap shown = cover_;
    if (const QScreen *screen = dialog().screen()) {
        // Three quarters of the usable screen: 1920 by 1080 leaves 1440 by 810, so a cover of 2000
        // by 2000 is shown at 810 by 810. A smaller one is not enlarged.
        const QSize room = screen->availableSize() * 3 / 4;
        if (shown.width() > room.width() || shown.height() > room.height())
            shown = shown.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    picture->setPixmap(shown);
    layout->addWidget(picture);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    layout->addWidget(buttons);
    window->show();
}

QString CdPage::drive() const
{
    return boxText(ui_.drive);
}

void CdPage::setDrive(const QString &drive)
{
    // Replaces the editable text only, so an image path need not be among the listed drives. The
    // text change then brings up the offset kept for it.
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

// play() takes its row from the popup, so the cursor's row is put there first. Without a list the
// row is -1, which play() turns down.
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

// Copies everything the lookup needs, so later edits cannot reach a running job. The texts are
// those shown, which may be names of the last disc; refreshed() puts the user's texts back in
// their place if the disc turns out to be another.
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
//
// The names a source put into the disc texts are that disc's: another disc
// finds the fields as the user typed them, and so do its tracks' tags.
void CdPage::refreshed(const RefreshResult &result)
{
    // Leaves before anything is touched, so after a failed read the fields, the cover and
    // namedDisc_ stay as they were too.
    if (!result.toc)
        return;
    DiscTexts texts = result.request.texts;
    const std::vector<std::int32_t> disc = discKey(*result.toc);
    // Suppose the user typed "Me" and the last disc made it "Band". For another disc the request's
    // "Band" is replaced by "Me", in the field and in the texts the list is built from. For the
    // same disc both are left alone.
    if (disc != namedDisc_) {
        const std::pair<NamedField *, std::string *> fields[] = {{&artist_, &texts.artist},
                                                                 {&title_, &texts.title},
                                                                 {&comment_, &texts.comment},
                                                                 {&category_, &texts.category}};
        for (auto [field, text] : fields) {
            if (!field->edit || !field->typed)
                continue;
            // Copied first, because setText() emits textChanged and the handler from the
            // constructor then resets typed while its text is still needed.
            const QString typed = *field->typed;
            field->edit->setText(typed);
            // The handler does not run when the field already shows this text, so typed is dropped
            // here in any case.
            field->typed.reset();
            *text = typed.toStdString();
        }
        namedDisc_.clear();
    }
    // Taken after the user's texts are back and before the names are written, so these are the
    // texts to keep. The order must match the table in markNamedFields(), which pairs them by
    // position.
    const std::vector<QString> before{textOf(ui_.artist), textOf(ui_.title), textOf(ui_.comment), textOf(ui_.category)};
    const CddbSettings &settings = result.request.cddb;
    // Raised around the building alone, so that names entering the fields are not taken for
    // typing, while an edit after it is.
    naming_ = true;
    if (result.names)
        tracks_.buildTrackList(*result.toc, &*result.names, texts, settings.format, settings.fallbackFormat);
    else
        tracks_.buildTrackList(*result.toc, result.disc ? &*result.disc : nullptr, result.match, texts, settings.format,
                               settings.fallbackFormat);
    naming_ = false;
    // Without names no field is marked. A new disc then leaves namedDisc_ empty, as cleared above.
    if (tracks_.discNames()) {
        markNamedFields(before);
        namedDisc_ = disc;
    }
    // The cover of the release MusicBrainz named the disc by, or none.
    setCover(result.cover);
}

// The fields the names filled (the album artist and title always, the
// comment and category when the source has them) keep what was there.
void CdPage::markNamedFields(const std::vector<QString> &before)
{
    // Dereferenced without a check: the caller makes sure first that the track list has names.
    const DiscNames &names = *tracks_.discNames();
    const std::pair<NamedField *, bool> filled[] = {{&artist_, true},
                                                    {&title_, true},
                                                    {&comment_, names.comment.has_value()},
                                                    {&category_, names.category.has_value()}};
    for (std::size_t i = 0; i < std::size(filled); ++i) {
        NamedField *field = filled[i].first;
        // A field already marked keeps its text. When the same disc is refreshed again, before
        // holds "Band" from the first time, and storing that would lose the user's "Me".
        if (filled[i].second && field->edit && !field->typed)
            field->typed = before[i];
    }
}

void CdPage::play()
{
    const int row = tracks_.popup().row();
    // The popup's row was noted earlier and the list may have become shorter since, so it is
    // checked against the present size.
    if (row < 0 || row >= tracks_.model().size())
        return;
    const TrackRecord &track = tracks_.model().row(row).track;
    // The drive takes the number as one byte. Track numbers on a CD end at 99, so the mask changes
    // none of them.
    playTrackOnDrive(driveText(), std::uint8_t(track.trackNumber & 0xFF));
}

std::string CdPage::driveText() const
{
    // The limit is in bytes, and the cut falls on a whole UTF-8 character, so a long path never
    // ends in half a letter.
    return cutUtf8(boxText(ui_.drive).toStdString(), kSettingTextBytes);
}

// The track list's view; the mini-icons flag follows its bit.
void CdPage::loadContainerInfo(const Profile &profile)
{
    ModelList *list = tracks_.list();
    if (!list)
        return;
    ContainerInfo saved = list->containerInfo();
    // When no layout could be read, the list keeps its present one and the mini-icons setting is
    // not touched.
    if (readContainerInfo(profile, kSettingsGroup, saved)) {
        // The left pane ends where the profile says (the track number kept
        // beside the name, say), as the view and the split bar do.
        list->setContainerInfo(saved, CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR);
        tracks_.setMiniIcons((saved.attributes & CV_MINI) != 0);
    }
}

} // namespace cd
