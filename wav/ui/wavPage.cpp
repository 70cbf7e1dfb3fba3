#include "wav/ui/wavPage.h"

#include "core/profile.h"
#include "core/report.h"
#include "ui/dialogs/icons.h"
#include "ui/dialogs/menus.h"
#include "ui/dialogs/pageControls.h"
#include "wav/wavSettings.h"
#include "tools/encodedSize.h"
#include "tools/mp3Bitrate.h"
#include "ui/pages/controlId.h"
#include "wav/wavTableModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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

std::vector<ListColumn> wavColumns(std::function<QString(const QString &)> progress)
{
    using Kind = ListColumn::Kind;
    using Column = wav::WavTableModel::Column;
    const auto title = [](Column column) { return wav::WavTableModel::columnTitle(column); };
    std::vector<ListColumn> columns;
    columns.push_back(ListColumn::iconColumn(title(Column::Icon)));
    columns.push_back(ListColumn::textColumn(title(Column::Filename)));
    columns.push_back(ListColumn::field<WavInfo>(title(Column::Type), Kind::Text,
                                                 [](const WavInfo &f) { return wav::wavTypeText(f); }));
    columns.push_back(ListColumn::field<WavInfo>(title(Column::Size), Kind::Number,
                                                 [](const WavInfo &f) { return qulonglong(f.size); }));
    columns.push_back(ListColumn::field<WavInfo>(title(Column::Bits), Kind::Number,
                                                 [](const WavInfo &f) { return qulonglong(f.bits); }));
    columns.push_back(ListColumn::field<WavInfo>(title(Column::SampleRate), Kind::Number,
                                                 [](const WavInfo &f) { return qulonglong(f.sampleRate); }));
    columns.push_back(ListColumn::field<WavInfo>(title(Column::Channels), Kind::Number,
                                                 [](const WavInfo &f) { return qulonglong(f.channels); }));
    columns.push_back(ListColumn::field<WavInfo>(title(Column::Time), Kind::Text,
                                                 [](const WavInfo &f) { return wav::wavTimeText(f); }));
    columns.push_back(ListColumn::field<WavInfo>(title(Column::Mp3Size), Kind::Number,
                                                 [](const WavInfo &f) { return qulonglong(f.mp3Size); }));
    ListColumn progressColumn;
    progressColumn.title = title(Column::Progress);
    progressColumn.kind = ListColumn::Kind::Text;
    progressColumn.value = [progress = std::move(progress)](const ListRecord &record) -> QVariant {
        return progress(record.text);
    };
    columns.push_back(std::move(progressColumn));
    return columns;
}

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

WavPage::WavPage(PageDialog &dialog, std::unique_ptr<WavFileChooser> chooser)
    : Page(dialog), chooser_(std::move(chooser)),
      byPath_([](const ListRecord &record) { return std::optional<QString>(record.text); }),
      headers_(std::make_unique<WavInfoReader>(this, [this](std::vector<WavInfo> infos) { headersRead(infos); }))
{
    if (const auto *controls = dialog.controls<WavPageControls>())
        list_ = controls->files;
    popup_.loadMenu = [this](int menuId, QWidget *parent) {
        QMenu *menu = loadMenu(menuId, parent);
        if (menu)
            connectMenu(*menu);
        return menu;
    };
    if (!list_)
        return;
    connect(list_, &ListWidget::contextMenuRequested, this, &WavPage::openPopup);
    connect(list_, &ListWidget::dropped, this,
            [this](const QMimeData *mime, ListRecord *record) { filesDropped(mime, record); });
    // Only the paths are taken, wherever they land: the files themselves
    // stay where they are.
    list_->setDropFilter([](const QMimeData *mime, const ListRecord *) { return localFiles(mime).has_value(); });
    // The list sets no edit filter: a path typed over is never stored.
    list_->setKeyHandler([this](QKeyEvent &event) { return keyDown(event); });
}

WavPage::~WavPage() = default;

void WavPage::load()
{
    if (!list_)
        return;
    list_->setColumns(wavColumns([this](const QString &path) { return progress(path); }));
    ContainerInfo info = list_->containerInfo();
    info.lastLeftField = kLastLeftField;
    info.splitBar = kSplitBar;
    info.attributes = (info.attributes & ~(CV_ICON | CV_NAME | CV_TREE)) | CV_DETAIL | CA_DETAILSVIEWTITLES;
    list_->setContainerInfo(info, CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR);
    otherFileIcon_ = resourceIcon(kOtherFileIcon);
    wavIcon_ = resourceIcon(kWavIcon);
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
    if (!list_)
        return paths;
    for (const ListRecord *r = list_->firstRecord(); r; r = list_->nextRecord(r))
        paths << r->text;
    return paths;
}

std::vector<std::string> WavPage::filePaths() const
{
    std::vector<std::string> paths;
    if (!list_)
        return paths;
    for (const ListRecord *r = list_->firstRecord(); r; r = list_->nextRecord(r)) {
        if (const WavInfo *fields = r->fields<WavInfo>())
            paths.push_back(fields->path);
    }
    return paths;
}

void WavPage::setBitrate(std::uint16_t kbps)
{
    kbps_ = kbps;
    refreshMp3Sizes();
}

void WavPage::setSizeRatio(double sizeRatio)
{
    sizeRatio_ = sizeRatio > 0 ? sizeRatio : 0;
    refreshMp3Sizes();
}

void WavPage::setProgress(const QString &path, const QString &text)
{
    if (text.isEmpty())
        progress_.remove(path);
    else
        progress_[path] = text;
    if (!list_)
        return;
    for (const ListRecord *r : byPath_.find(list_, path))
        list_->invalidateRecord(r);
}

void WavPage::clearProgress()
{
    progress_.clear();
    if (list_)
        list_->invalidateColumns();
}

QString WavPage::progress(const QString &path) const
{
    return progress_.value(path);
}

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

void WavPage::openPopup(ListRecord *record, const QPoint &globalPos)
{
    openListPopup(list_, record, kRecordMenu, kBackgroundMenu, popup_, globalPos);
    setMiniIconsCheck(popup_, miniIcons_);
}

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
        popup_.list = list_;
        popup_.record = list_->nextRecordWithEmphasis(nullptr, CRA_CURSORED);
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
    const QStringList paths = chooser_->chooseFiles(&dialog());
    insertFiles(acceptedFiles(fileNames(paths)));
}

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

void WavPage::deleteFiles()
{
    ListRecord *target = popup_.record;
    popup_.record = nullptr;
    if (!listHoldsRecord(list_, target))
        return;
    // Only the list entries go; the files stay on disk.
    if (isRecordSelected(list_, target)) {
        std::vector<ListRecord *> selected;
        for (ListRecord *r = list_->nextRecordWithEmphasis(nullptr, CRA_SELECTED); r;
             r = list_->nextRecordWithEmphasis(r, CRA_SELECTED))
            selected.push_back(r);
        list_->removeRecords(selected);
    } else {
        list_->removeRecord(target);
    }
}

void WavPage::filesDropped(const QMimeData *mime, ListRecord *record)
{
    // Dropped on a file, the new ones go before it; on the background, at
    // the end.
    if (const std::optional<std::vector<std::string>> paths = localFiles(mime))
        insertFiles(acceptedFiles(*paths), record);
}

void WavPage::addPaths(const QStringList &paths)
{
    QStringList absolute;
    for (const QString &path : paths)
        absolute << QFileInfo(path).absoluteFilePath();
    insertFiles(acceptedFiles(fileNames(absolute)));
}

void WavPage::insertFiles(const std::vector<std::string> &paths, const ListRecord *before, bool readHeaders)
{
    if (paths.empty() || !list_)
        return;
    ListRecords records = ListWidget::allocateRecords<WavInfo>(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        records[i]->fields<WavInfo>()->path = paths[i];
        records[i]->text = wav::displayPath(*records[i]->fields<WavInfo>());
        if (readHeaders)
            readInfo(*records[i], kbps_);
    }
    if (before && list_->contains(before))
        list_->insertRecordsAfter(list_->previousRecord(before), std::move(records));
    else
        list_->insertRecords(std::move(records));
}

void WavPage::readInfo(ListRecord &record, std::uint16_t kbps) const
{
    WavInfo *fields = record.fields<WavInfo>();
    if (!fields)
        return;
    std::string path = std::move(fields->path);
    *fields = readWavInfo(path);
    fields->path = std::move(path);
    fields->mp3Size = estimateEncodedSize(sizeRatio_, wavMp3SourceBytes(*fields), wavBytesPerSecond(*fields), kbps);
    record.icon = fields->isWav ? wavIcon_ : otherFileIcon_;
}

void WavPage::headersRead(std::vector<WavInfo> &infos)
{
    if (!list_)
        return;
    for (WavInfo &info : infos) {
        for (ListRecord *r : byPath_.find(list_, displayPath(info))) {
            WavInfo *fields = r->fields<WavInfo>();
            if (!fields || fields->path != info.path || !fields->typeText.empty())
                continue; // gone, or read again since
            *fields = std::move(info);
            fields->mp3Size =
                estimateEncodedSize(sizeRatio_, wavMp3SourceBytes(*fields), wavBytesPerSecond(*fields), kbps_);
            r->icon = fields->isWav ? wavIcon_ : otherFileIcon_;
            break;
        }
    }
    list_->invalidateRecords();
}

void WavPage::refreshMp3Sizes()
{
    if (!list_)
        return;
    for (ListRecord *r = list_->firstRecord(); r; r = list_->nextRecord(r)) {
        if (WavInfo *fields = r->fields<WavInfo>())
            fields->mp3Size =
                estimateEncodedSize(sizeRatio_, wavMp3SourceBytes(*fields), wavBytesPerSecond(*fields), kbps_);
    }
    list_->invalidateColumns();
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
    // Listed at once, the headers read after the window is painted.
    insertFiles(paths, nullptr, false);
    headers_->read(std::move(paths));

    ContainerInfo saved = list_->containerInfo();
    if (readContainerInfo(profile, kSettingsGroup, saved)) {
        list_->setContainerInfo(saved, CMA_FLWINDOWATTR | CMA_XVERTSPLITBAR);
        miniIcons_ = (saved.attributes & CV_MINI) != 0;
    }
}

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
