#include "wav/ui/wavPage.h"

#include "core/controlId.h"
#include "core/profile.h"
#include "resources/icons.h"
#include "resources/menus.h"
#include "tools/mp3Bitrate.h"
#include "ui/lists/listBehaviour.h"
#include "wav/ui/wavFileDialog.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <optional>
#include <vector>

namespace {

constexpr const char *kApplication = "WAV";
constexpr const char *kWavListKey = "WavList";

constexpr int kRecordMenu = 271;
constexpr int kBackgroundMenu = 274;

constexpr int kOtherFileIcon = 1000;
constexpr int kWavIcon = 1002;

constexpr int kSplitBar = 100;
constexpr int kLastLeftField = 1; // "Filename" closes the left pane

std::vector<ListColumn> wavColumns()
{
    using Kind = ListColumn::Kind;
    std::vector<ListColumn> columns;
    columns.push_back(ListColumn::iconColumn(QStringLiteral("Icon")));
    columns.push_back(ListColumn::textColumn(QStringLiteral("Filename")));
    columns.push_back(ListColumn::field<WavInfo>(
        QStringLiteral("Type"), Kind::Text, [](const WavInfo &f) { return QString::fromUtf8(f.typeText.c_str()); }));
    columns.push_back(ListColumn::field<WavInfo>(QStringLiteral("Size"), Kind::Number,
                                                 [](const WavInfo &f) { return qulonglong(f.size); }));
    columns.push_back(ListColumn::field<WavInfo>(QStringLiteral("Bits"), Kind::Number,
                                                 [](const WavInfo &f) { return qulonglong(f.bits); }));
    columns.push_back(ListColumn::field<WavInfo>(QStringLiteral("Sample rate"), Kind::Number,
                                                 [](const WavInfo &f) { return qulonglong(f.sampleRate); }));
    columns.push_back(ListColumn::field<WavInfo>(QStringLiteral("Channels"), Kind::Number,
                                                 [](const WavInfo &f) { return qulonglong(f.channels); }));
    columns.push_back(ListColumn::field<WavInfo>(
        QStringLiteral("Time"), Kind::Text, [](const WavInfo &f) { return QString::fromUtf8(f.timeText.c_str()); }));
    columns.push_back(ListColumn::field<WavInfo>(QStringLiteral("MP3 Size"), Kind::Number,
                                                 [](const WavInfo &f) { return qulonglong(f.mp3Size); }));
    return columns;
}

// Every dragged item must be a local file, or the whole drag is refused.
std::optional<QStringList> localFiles(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = mime->urls();
    if (urls.isEmpty())
        return std::nullopt;
    QStringList paths;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            return std::nullopt;
        paths << url.toLocalFile();
    }
    return paths;
}

class WavPage final : public PageProcedure {
public:
    explicit WavPage(std::unique_ptr<WavFileChooser> chooser) : chooser_(std::move(chooser))
    {
        popup_.loadMenu = &loadMenu;
    }

    void initDialog(PageDialog &page) override;
    void closePage(PageDialog &page) override;
    void command(PageDialog &page, int id) override;
    void control(PageDialog &page, int id, int code, void *data) override;
    bool programMessage(PageDialog &page, const ProgramEvent &message) override;
    void shown(PageDialog &page) override;

private:
    bool keyDown(PageDialog &page, QKeyEvent &event);
    void addFiles(PageDialog &page);
    void deleteFiles();
    void dragOver(ListDragInfo &drag) const;
    void drop(ListDragInfo &drag);
    void insertFiles(const QStringList &paths);
    void readInfo(ListRecord &record, std::uint16_t kbps) const;
    void refreshMp3Sizes();
    void loadProfile();
    void saveProfile() const;

    std::unique_ptr<WavFileChooser> chooser_;
    ListWidget *list_ = nullptr;
    QIcon otherFileIcon_;
    QIcon wavIcon_;
    bool miniIcons_ = false;
    PopupState popup_;
    // The bitrate generation the MP3 sizes were last computed for; none
    // before the page was first shown.
    std::optional<unsigned> bitrateGeneration_;
};

void WavPage::initDialog(PageDialog &page)
{
    list_ = findControl<ListWidget>(&page, kWavListId);
    if (!list_)
        return;
    list_->setColumns(wavColumns());
    ContainerInfo info = list_->containerInfo();
    info.lastLeftField = kLastLeftField;
    info.splitBar = kSplitBar;
    info.attributes = (info.attributes & ~(CV_ICON | CV_NAME | CV_TREE)) | CV_DETAIL | CA_DETAILSVIEWTITLES;
    list_->setContainerInfo(info, CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR);
    list_->setKeyHandler([this, &page](QKeyEvent &event) { return keyDown(page, event); });
    otherFileIcon_ = resourceIcon(kOtherFileIcon);
    wavIcon_ = resourceIcon(kWavIcon);
    loadProfile();
}

void WavPage::closePage(PageDialog &)
{
    otherFileIcon_ = QIcon();
    wavIcon_ = QIcon();
    if (list_)
        saveProfile();
}

void WavPage::command(PageDialog &page, int id)
{
    switch (id) {
    case wavcmd::addFiles:
        addFiles(page);
        return;
    case wavcmd::deleteFiles:
        deleteFiles();
        return;
    default:
        listViewCommand(list_, id, miniIcons_);
        return;
    }
}

void WavPage::control(PageDialog &page, int id, int code, void *data)
{
    if (id != kWavListId || !list_)
        return;
    switch (code) {
    case CN_DRAGOVER:
        dragOver(*static_cast<ListDragInfo *>(data));
        return;
    case CN_DROP:
        drop(*static_cast<ListDragInfo *>(data));
        return;
    case CN_CONTEXTMENU:
        openListPopup(&page, kWavListId, static_cast<ListRecord *>(data), kRecordMenu, kBackgroundMenu, popup_,
                      list_->lastContextMenuPosition());
        setMiniIconsCheck(popup_, miniIcons_);
        return;
    default:
        return;
    }
}

bool WavPage::programMessage(PageDialog &, const ProgramEvent &message)
{
    if (message.message() != msg::WM_MENUEND)
        return false;
    endListPopup(reinterpret_cast<const QMenu *>(message.mp2()), popup_);
    return true;
}

void WavPage::shown(PageDialog &)
{
    const unsigned generation = bitrateGeneration();
    if (bitrateGeneration_ == generation)
        return;
    bitrateGeneration_ = generation;
    refreshMp3Sizes();
}

bool WavPage::keyDown(PageDialog &page, QKeyEvent &event)
{
    if (listKeyDown(&page, list_, event, kRecordMenu, kBackgroundMenu, popup_, miniIcons_))
        return true;
    if (event.type() != QEvent::KeyPress)
        return false;
    switch (event.key()) {
    case Qt::Key_Delete:
        popup_.list = list_;
        popup_.record = list_->nextRecordWithEmphasis(nullptr, CRA_CURSORED);
        command(page, wavcmd::deleteFiles);
        return true;
    case Qt::Key_Insert:
        command(page, wavcmd::addFiles);
        return true;
    default:
        return false;
    }
}

void WavPage::addFiles(PageDialog &page)
{
    if (!chooser_)
        return;
    const QStringList paths = chooser_->chooseFiles(&page);
    insertFiles(paths);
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

void WavPage::dragOver(ListDragInfo &drag) const
{
    // Only the paths are taken: the files themselves stay where they are.
    drag.action = Qt::CopyAction;
    drag.accept = !drag.record && localFiles(drag.mimeData).has_value();
}

void WavPage::drop(ListDragInfo &drag)
{
    if (drag.record)
        return;
    if (const std::optional<QStringList> paths = localFiles(drag.mimeData)) {
        drag.accept = true;
        drag.action = Qt::CopyAction;
        insertFiles(*paths);
    }
}

void WavPage::insertFiles(const QStringList &paths)
{
    if (paths.isEmpty() || !list_)
        return;
    const std::uint16_t kbps = currentBitrate();
    ListRecords records = ListWidget::allocateRecords<WavInfo>(std::size_t(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        records[std::size_t(i)]->text = paths[i];
        readInfo(*records[std::size_t(i)], kbps);
    }
    list_->insertRecords(std::move(records));
}

void WavPage::readInfo(ListRecord &record, std::uint16_t kbps) const
{
    WavInfo *fields = record.fields<WavInfo>();
    if (!fields)
        return;
    *fields = readWavInfo(record.text.toStdString());
    fields->mp3Size = estimateMp3Size(wavMp3SourceBytes(*fields), wavBytesPerSecond(*fields), kbps);
    record.icon = fields->isWav ? wavIcon_ : otherFileIcon_;
}

void WavPage::refreshMp3Sizes()
{
    if (!list_)
        return;
    const std::uint16_t kbps = currentBitrate();
    for (ListRecord *r = list_->firstRecord(); r; r = list_->nextRecord(r)) {
        if (WavInfo *fields = r->fields<WavInfo>())
            fields->mp3Size = estimateMp3Size(wavMp3SourceBytes(*fields), wavBytesPerSecond(*fields), kbps);
    }
    list_->invalidateColumns();
}

void WavPage::loadProfile()
{
    const Profile profile;
    if (!profile)
        return;

    // The whole list is read back, however long it grew.
    insertFiles(profile.readList(kApplication, kWavListKey));

    ContainerInfo saved = list_->containerInfo();
    if (readContainerInfo(profile, kApplication, saved)) {
        list_->setContainerInfo(saved, CMA_FLWINDOWATTR | CMA_XVERTSPLITBAR);
        miniIcons_ = (saved.attributes & CV_MINI) != 0;
    }
}

void WavPage::saveProfile() const
{
    Profile profile;
    if (!profile)
        return;
    QStringList paths;
    for (const ListRecord *r = list_->firstRecord(); r; r = list_->nextRecord(r))
        paths << r->text;
    profile.writeList(kApplication, kWavListKey, paths); // an empty list deletes the key
    writeContainerInfo(profile, kApplication, list_->containerInfo());
}

} // namespace

std::unique_ptr<PageProcedure> makeWavPage()
{
    return makeWavPage(makeSystemWavFileChooser());
}

std::unique_ptr<PageProcedure> makeWavPage(std::unique_ptr<WavFileChooser> chooser)
{
    return std::make_unique<WavPage>(std::move(chooser));
}
