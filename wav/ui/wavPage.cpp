/*
 * Keeps the list of sound files on one page of a dialog, from the moment a path arrives until the
 * list is written to the profile. Paths come from the chooser, a drop or addPaths, pass
 * acceptedFiles and reach the model through insertFiles, while paths stored in the profile skip
 * that check and have their headers filled in later by headersRead. Files are handled by the bytes
 * of their paths, and QString forms are converted at the edges. Menu and key commands share
 * popup_, whose row tells deleteFiles what to act on. The bitrate and the size ratio are kept
 * here, and a change of either recomputes the estimates of the listed files.
 */
#include "wav/ui/wavPage.h"

#include "core/profile.h"
#include "core/report.h"
#include "tools/encodedSize.h"
#include "tools/mp3Bitrate.h"
#include "ui/dialogs/icons.h"
#include "ui/dialogs/menus.h"
#include "ui/dialogs/pageControls.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "wav/wavSettings.h"
#include "wav/wavTableModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kRecordMenu = 271;
constexpr int kBackgroundMenu = 274;

constexpr int kOtherFileIcon = 1000;
constexpr int kWavIcon = 1002;

constexpr int kSplitBar = 100;
constexpr int kLastLeftField = 1; // "Filename" closes the left pane

// Every dragged item must be a local file, or the whole drag is refused.
// The paths are the URLs' bytes: a name that is no UTF-8 stays
// percent-encoded in the URL and is decoded here as it was.
std::optional<std::vector<std::string>> localFiles(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = mime->urls();
    if (urls.isEmpty())
        return std::nullopt;
    std::vector<std::string> paths;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            return std::nullopt;
        const QString host = url.host();
        // The fully encoded form is plain ASCII, so toLatin1 loses nothing, and decoding then
        // restores single bytes: "%E9" becomes the one byte 0xE9, which need not be valid UTF-8.
        const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        paths.push_back(host.isEmpty() ? path.toStdString() : "//" + host.toStdString() + path.toStdString());
    }
    return paths;
}

std::vector<std::string> fileNames(const QStringList &paths)
{
    std::vector<std::string> names;
    for (const QString &path : paths)
        names.push_back(QFile::encodeName(path).toStdString());
    return names;
}

} // namespace

namespace wav {

// list_ stays null when the dialog has no WavPageControls; the model still exists then, so methods
// that touch only the model keep working, and those that need the list must test list_ first.
// headers_ calls back into this page and is declared last in the class, so it is destroyed before
// the other members.
WavPage::WavPage(PageDialog &dialog, std::unique_ptr<WavFileChooser> chooser)
    : Page(dialog), chooser_(std::move(chooser)), model_(new WavTableModel(this)),
      headers_(std::make_unique<WavInfoReader>(this, [this](std::vector<WavInfo> infos) { headersRead(infos); }))
{
    if (const auto *controls = dialog.controls<WavPageControls>())
        list_ = controls->files;
    // Connecting happens at load time, so a menu obtained through popup_ has its commands wired
    // before it is shown.
    popup_.loadMenu = [this](int menuId, QWidget *parent) {
        QMenu *menu = loadMenu(menuId, parent);
        if (menu)
            connectMenu(*menu);
        return menu;
    };
    if (!list_)
        return;
    list_->setModel(model_, WavTableModel::Filename);
    // The function reads the icon members at each call, so it can be set here although load()
    // fills them only later.
    list_->setIcons(WavTableModel::Icon, [this](const QModelIndex &index) {
        return index.data(WavTableModel::IsWavRole).toBool() ? wavIcon_ : otherFileIcon_;
    });
    connect(list_, &ModelList::contextMenuRequested, this, &WavPage::openPopup);
    connect(list_, &ModelList::dropped, this, [this](const QMimeData *mime, int row) { filesDropped(mime, row); });
    // Only the paths are taken, wherever they land: the files themselves
    // stay where they are.
    list_->setDropFilter([](const QMimeData *mime, int) { return localFiles(mime).has_value(); });
    // The list sets no edit filter: a path typed over is never stored.
    list_->setKeyHandler([this](QKeyEvent &event) { return keyDown(event); });
}

WavPage::~WavPage() = default;

void WavPage::load()
{
    if (!list_)
        return;
    ContainerInfo info = list_->containerInfo();
    info.lastLeftField = kLastLeftField;
    info.splitBar = kSplitBar;
    // The view modes exclude one another, so the old mode's bits are cleared before the details
    // view is set; the other attributes stay as they were.
    info.attributes = (info.attributes & ~(CV_ICON | CV_NAME | CV_TREE)) | CV_DETAIL | CA_DETAILSVIEWTITLES;
    list_->setContainerInfo(info, CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR);
    otherFileIcon_ = resourceIcon(kOtherFileIcon);
    wavIcon_ = resourceIcon(kWavIcon);
    // Comes last so that a view saved in the profile replaces the defaults set above.
    loadProfile();
}

void WavPage::save()
{
    otherFileIcon_ = QIcon();
    wavIcon_ = QIcon();
    if (list_)
        saveProfile();
}

QStringList WavPage::paths() const
{
    QStringList paths;
    for (int row = 0; row < model_->size(); ++row)
        paths << displayPath(model_->file(row));
    return paths;
}

std::vector<std::string> WavPage::filePaths() const
{
    std::vector<std::string> paths;
    for (int row = 0; row < model_->size(); ++row)
        paths.push_back(model_->file(row).path);
    return paths;
}

void WavPage::removeFile(const std::string &path)
{
    const int row = model_->rowOf(path);
    if (row >= 0)
        model_->removeRows(row, 1);
}

void WavPage::setBitrate(std::uint16_t kbps)
{
    kbps_ = kbps;
    refreshMp3Sizes();
}

// A ratio that is zero, negative or not a number fails the comparison and is stored as 0, which
// means the size follows the bitrate.
void WavPage::setSizeRatio(double sizeRatio)
{
    sizeRatio_ = sizeRatio > 0 ? sizeRatio : 0;
    refreshMp3Sizes();
}

void WavPage::setProgress(const QString &path, const QString &text)
{
    model_->setProgress(QFile::encodeName(path).toStdString(), text);
}

void WavPage::clearProgress()
{
    model_->clearProgress();
}

QString WavPage::progress(const QString &path) const
{
    return model_->progress(QFile::encodeName(path).toStdString());
}

// findChildren also descends into submenus, so their items are connected in the same pass. An
// action that merely opens a submenu, or has no id, carries no command and is skipped.
void WavPage::connectMenu(QMenu &menu)
{
    for (QAction *action : menu.findChildren<QAction *>()) {
        const int id = controlId(action);
        if (id == 0 || action->menu())
            continue;
        if (id == wavcmd::addFiles)
            connect(action, &QAction::triggered, this, &WavPage::addFiles);
        else if (id == wavcmd::deleteFiles)
            connect(action, &QAction::triggered, this, &WavPage::deleteFiles);
        else // the list's own view commands
            connect(action, &QAction::triggered, this, [this, id] { listViewCommand(list_, id, miniIcons_); });
    }
}

void WavPage::openPopup(int row, const QPoint &globalPos)
{
    openListPopup(list_, row, kRecordMenu, kBackgroundMenu, popup_, globalPos);
    setMiniIconsCheck(popup_, miniIcons_);
}

// The order matters: the list's shortcuts and its own keys are tried first, and Delete and Insert
// are looked at only if neither took the event, and only for a key press.
bool WavPage::keyDown(QKeyEvent &event)
{
    if (const std::optional<int> command = listShortcutCommand(event))
        return listViewCommand(list_, *command, miniIcons_);
    if (listKeyDown(list_, event, kRecordMenu, kBackgroundMenu, popup_, miniIcons_))
        return true;
    if (event.type() != QEvent::KeyPress)
        return false;
    switch (event.key()) {
    case Qt::Key_Delete:
        // deleteFiles takes its target from popup_, so the key has to put the cursor's row there
        // first, as if a menu had been opened on it.
        popup_.setRow(list_, list_->currentRow());
        deleteFiles();
        return true;
    case Qt::Key_Insert:
        addFiles();
        return true;
    default:
        return false;
    }
}

void WavPage::addFiles()
{
    if (!chooser_)
        return;
    // A cancelled dialog gives an empty list, which passes through both calls below and changes
    // nothing.
    const QStringList paths = chooser_->chooseFiles(&dialog());
    insertFiles(acceptedFiles(fileNames(paths)));
}

// Tests each path on its own, so one refused file is reported and the rest still go in. known
// starts with the listed paths and grows with each accepted one, which catches repeats within the
// batch too: with /a.wav listed, adding /a.wav, /b.wav, /b.wav returns just /b.wav.
std::vector<std::string> WavPage::acceptedFiles(const std::vector<std::string> &paths) const
{
    std::vector<std::string> listed = filePaths();
    std::set<std::string> known(listed.begin(), listed.end());
    std::vector<std::string> accepted;
    for (const std::string &path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            if (errno == ENOENT)
                showError(tr("%1 was not added: it does not exist.").arg(report::text(path.c_str())));
            else
                showError(
                    tr("%1 was not added: %2.").arg(report::text(path.c_str()), report::text(std::strerror(errno))));
            continue;
        }
        // stat follows symbolic links, so a link to a regular file passes, while folders, pipes
        // and devices are refused.
        if (!S_ISREG(info.st_mode)) {
            showError(tr("%1 was not added: it is not a file.").arg(report::text(path.c_str())));
            continue;
        }
        // A file is listed once: a second entry would only overwrite its MP3.
        if (known.insert(path).second)
            accepted.push_back(path);
    }
    return accepted;
}

// Acts on the row held in popup_ and clears it at once, so a target serves for one call and a
// later call without a new one does nothing. A target outside the selection is removed alone; a
// target inside it takes the whole selection along.
void WavPage::deleteFiles()
{
    const int target = popup_.row();
    popup_.setRow(list_, -1);
    if (!list_ || target < 0)
        return;
    // Only the list entries go; the files stay on disk.
    if (!list_->isRowSelected(target)) {
        model_->removeRows(target, 1);
        return;
    }
    const std::vector<int> selected = list_->selectedRows();
    // Told as a reset, they leave no cursor: it goes where the first of
    // them was.
    if (model_->removeRowSet(selected) && model_->size() > 0) {
        // Held within the shortened list: removing rows 3 and 4 of five leaves three, so the
        // cursor goes to min(3, 2) = 2. NoUpdate below moves the cursor without selecting the row.
        const int row = std::min(selected.front(), model_->size() - 1);
        list_->selectionModel()->setCurrentIndex(model_->index(row, WavTableModel::Filename),
                                                 QItemSelectionModel::NoUpdate);
    }
}

void WavPage::filesDropped(const QMimeData *mime, int row)
{
    // Dropped on a file, the new ones go before it; on the background, at
    // the end.
    if (const std::optional<std::vector<std::string>> paths = localFiles(mime))
        insertFiles(acceptedFiles(*paths), row);
}

// Relative names are resolved against the current directory now, because the paths are stored in
// the profile and a later run may start elsewhere.
void WavPage::addPaths(const QStringList &paths)
{
    QStringList absolute;
    for (const QString &path : paths)
        absolute << QFileInfo(path).absoluteFilePath();
    insertFiles(acceptedFiles(fileNames(absolute)));
}

void WavPage::insertFiles(const std::vector<std::string> &paths, int before, bool readHeaders)
{
    if (paths.empty() || !list_)
        return;
    std::vector<WavInfo> files;
    files.reserve(paths.size());
    for (const std::string &path : paths) {
        WavInfo info = readHeaders ? readWavInfo(path) : WavInfo{};
        // readWavInfo leaves path empty, so it is set here; headersRead, removeFile and the
        // progress methods find the row by it.
        info.path = path;
        if (readHeaders)
            info.mp3Size = mp3Size(info);
        files.push_back(std::move(info));
    }
    model_->insertFiles(before, std::move(files));
}

// Results are matched by path, not by row number, since rows may have been added or removed while
// the headers were read. An empty typeText marks a row still waiting: readWavInfo fills that text
// in every outcome, even for a file it cannot open.
void WavPage::headersRead(std::vector<WavInfo> &infos)
{
    for (WavInfo &info : infos) {
        const int row = model_->rowOf(info.path);
        // Gone, or read again since.
        if (row < 0 || !model_->file(row).typeText.empty())
            continue;
        // Computed on arrival, so it uses the bitrate and ratio in force now.
        info.mp3Size = mp3Size(info);
        model_->setFile(row, std::move(info));
    }
}

// The source size is 0 for a file that is no WAV and for formats without a playing time. For one
// minute of 16-bit stereo PCM at 44100 Hz the estimate gets 10,584,000 bytes at 176,400 bytes per
// second.
std::uint32_t WavPage::mp3Size(const WavInfo &info) const
{
    return estimateEncodedSize(sizeRatio_, wavMp3SourceBytes(info), wavBytesPerSecond(info), kbps_);
}

void WavPage::refreshMp3Sizes()
{
    model_->estimateMp3Sizes([this](const WavInfo &info) { return mp3Size(info); });
}

void WavPage::loadProfile()
{
    const Profile profile;
    if (!profile)
        return;

    WavSettings stored;
    loadWavSettings(profile, stored);
    std::vector<std::string> paths;
    for (const QByteArray &path : stored.files)
        paths.push_back(path.toStdString());
    // The rows first; their headers are read after the window is painted.
    insertFiles(paths, -1, false);
    headers_->read(paths);

    ContainerInfo saved = list_->containerInfo();
    if (readContainerInfo(profile, kSettingsGroup, saved)) {
        // The mask leaves out CMA_PFIELDINFOLAST, so the last left column stays the one load()
        // set, whatever the saved record holds.
        list_->setContainerInfo(saved, CMA_FLWINDOWATTR | CMA_XVERTSPLITBAR);
        miniIcons_ = (saved.attributes & CV_MINI) != 0;
    }
}

// Needs a list, which save() has checked. The path bytes are stored rather than the displayed
// text, matching what loadProfile passes back to insertFiles.
void WavPage::saveProfile() const
{
    Profile profile;
    if (!profile)
        return;
    WavSettings settings;
    for (const std::string &path : filePaths())
        settings.files.push_back(QByteArray::fromStdString(path));
    saveWavSettings(profile, settings); // an empty list deletes the key
    writeContainerInfo(profile, kSettingsGroup, list_->containerInfo());
}

} // namespace wav
