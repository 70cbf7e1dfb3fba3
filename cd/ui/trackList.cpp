#include "cd/ui/trackList.h"

#include "cd/discToc.h"
#include "cd/fileNames.h"
#include "cd/trackRecord.h"
#include "cd/trackTableModel.h"
#include "cd/ui/cdPage.h"
#include "core/strings.h"
#include "names/discNames.h"
#include "names/discRefresh.h"
#include "tags/tagWriter.h"
#include "tools/encodedSize.h"
#include "tools/mp3Bitrate.h"
#include "ui/dialogs/icons.h"
#include "ui/dialogs/menus.h"
#include "ui/dialogs/pageControls.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr int kSplitBar = 100;
constexpr std::size_t kFormatMax = 255;
constexpr std::size_t kFieldMax = 255; // %C reads the CD comment with at most 255 characters

// Sizes an edit may have, its terminating NUL counted.
constexpr std::size_t kTagEditSize = 80;
constexpr std::size_t kYearEditSize = 8;

std::uint32_t bytesPerSecond(std::uint32_t channels)
{
    // Two bytes for each 16-bit sample at 44100 samples a second: 2 channels give 176400 bytes a
    // second, 4 give 352800.
    return channels * 2u * 44100u;
}

// The size column's estimate: by the bitrate, or by the encoder's ratio.
std::uint32_t mp3Size(const TrackRecord &track, std::uint16_t kbps, double sizeRatio)
{
    return estimateEncodedSize(sizeRatio, track.size, bytesPerSecond(track.channels), kbps);
}

QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void setField(QLineEdit *edit, const std::optional<std::string> &text)
{
    // No value clears the field; a caller that wants to keep the old text must test for a value
    // first, as the build does for comment and category.
    if (edit)
        edit->setText(qtext(text.value_or(std::string())));
}

// "/" between the ids of an artist credit, as the tags take them.
std::string joinedIds(const std::vector<std::string> &ids)
{
    std::string text;
    for (const std::string &id : ids)
        text += (text.empty() ? "" : "/") + id;
    return text;
}

// The tags the names give the i-th track of the table.
TrackTags tagsOf(const DiscNames &names, std::size_t i, const DiscTexts &texts)
{
    TrackTags tags;
    const DiscNames::Track *entry = names.track(i);
    tags.title = entry ? entry->title : std::string();
    tags.artist = names.trackArtist(i);
    tags.album = names.title;
    tags.albumArtist = names.artist;
    tags.year = names.year;
    tags.date = names.date;
    tags.comment = names.comment ? (entry ? entry->comment : std::string()) : cutUtf8(texts.comment, kFieldMax);
    // A genre of the source's own names the tags' genre better than the
    // category it files the disc under.
    if (names.genre)
        tags.genre = *names.genre;
    else
        tags.genre = names.category ? *names.category : cutUtf8(texts.category, kFieldMax);
    tags.discNumber = std::uint32_t(std::max(names.discNumber, 0));
    tags.discTotal = std::uint32_t(std::max(names.discCount, 0));
    tags.musicBrainzReleaseId = names.releaseId;
    tags.musicBrainzReleaseGroupId = names.releaseGroupId;
    tags.musicBrainzAlbumArtistId = joinedIds(names.artistIds);
    tags.musicBrainzDiscId = names.discId;
    tags.releaseCountry = names.releaseCountry;
    tags.releaseStatus = names.releaseStatus;
    tags.releaseType = names.releaseType;
    if (entry) {
        tags.musicBrainzRecordingId = entry->recordingId;
        tags.musicBrainzReleaseTrackId = entry->releaseTrackId;
        // A track without an artist of its own is the album artist's.
        tags.musicBrainzArtistId =
            joinedIds(entry->artist.empty() && entry->artistIds.empty() ? names.artistIds : entry->artistIds);
    } else {
        tags.musicBrainzArtistId = joinedIds(names.artistIds);
    }
    return tags;
}

// The tags of a track from the CD page's texts, when no source named the
// disc.
TrackTags tagsOf(const DiscTexts &texts)
{
    TrackTags tags;
    tags.artist = cutUtf8(texts.artist, kFieldMax);
    tags.album = cutUtf8(texts.title, kFieldMax);
    tags.comment = cutUtf8(texts.comment, kFieldMax);
    tags.genre = cutUtf8(texts.category, kFieldMax);
    return tags;
}

std::string trackName(std::string_view format, const TrackRecord &track, const std::string &comment)
{
    return makeTrackFileName(cutUtf8(std::string(format), kFormatMax), track, cutUtf8(comment, kFieldMax));
}

// A record of the table of contents, tags and name still empty.
TrackRecord recordOf(const TocEntry &entry, std::uint16_t kbps, double sizeRatio)
{
    TrackRecord track = entry.isData() ? makeDataTrackRecord(entry.trackNumber, entry.size, entry.channels)
                                       : makeAudioTrackRecord(entry.trackNumber, entry.length.minute,
                                                              entry.length.second, entry.size, entry.channels);
    if (!track.isData())
        track.mp3Size = mp3Size(track, kbps, sizeRatio);
    track.isrc = entry.isrc;
    return track;
}

} // namespace

namespace cd {

TrackList::TrackList(PageDialog &page) : model_(new TrackTableModel(this))
{
    // The CD page's builder holds the list and the disc's fields; a dialog
    // some other builder made has none of them.
    if (const auto *controls = page.controls<CdPageControls>()) {
        list_ = controls->tracks;
        artist_ = controls->artist;
        title_ = controls->title;
        comment_ = controls->comment;
        category_ = controls->category;
    }
    popup_.loadMenu = &loadMenu;
    if (!list_)
        return;
    list_->setModel(model_, TrackTableModel::Filename);
    list_->setIcons(TrackTableModel::Icon, [this](const QModelIndex &index) {
        return index.data(TrackTableModel::IconIdRole).toInt() == kDataTrackIcon ? dataIcon_ : audioIcon_;
    });
    // A tag takes as much as its field holds; the file name any text.
    list_->setEditLimit([](int column) { return TrackTableModel::editBytes(column); });
    connect(list_, &ModelList::contextMenuRequested, this, &TrackList::openPopup);
    connect(list_, &ModelList::editEnded, this, [this](int row, int column) { editEnded(row, column); });
    list_->setEditFilter(
        [this](int, int column, const QString &, std::size_t bytes) { return allowEdit(column, bytes); });
    list_->setKeyHandler([this](QKeyEvent &event) { return keyDown(event); });
}

TrackList::~TrackList() = default;

void TrackList::setUp()
{
    audioIcon_ = resourceIcon(kAudioTrackIcon);
    dataIcon_ = resourceIcon(kDataTrackIcon);
    if (!list_)
        return;
    ContainerInfo info = list_->containerInfo();
    info.lastLeftField = tracklist::kFilename;
    info.splitBar = kSplitBar;
    info.attributes = (info.attributes & ~(CV_ICON | CV_NAME | CV_TREE)) | CV_DETAIL | CA_DETAILSVIEWTITLES;
    list_->setContainerInfo(info, CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR);
}

void TrackList::release()
{
    audioIcon_ = QIcon();
    dataIcon_ = QIcon();
    popup_.setRow(list_, -1);
    model_->setRows({});
}

std::string TrackList::fieldText(const QLineEdit *field) const
{
    return field ? cutUtf8(field->text().toStdString(), kFieldMax) : std::string();
}

void TrackList::buildTrackList(const DiscToc &toc, const DiscInfo *disc, const CddbMatch &match, const DiscTexts &texts,
                               const std::string &format, const std::string &fallbackFormat)
{
    if (!disc) {
        buildTrackList(toc, static_cast<const DiscNames *>(nullptr), texts, format, fallbackFormat);
        return;
    }
    const DiscNames names = discNamesOf(*disc, match);
    buildTrackList(toc, &names, texts, format, fallbackFormat);
}

void TrackList::buildTrackList(const DiscToc &toc, const DiscNames *names, const DiscTexts &texts,
                               const std::string &format, const std::string &fallbackFormat)
{
    const std::uint16_t kbps = kbps_;
    if (!list_)
        return;
    names_ = names ? std::make_shared<const DiscNames>(*names) : nullptr;
    if (names) {
        setField(artist_, names->artist);
        setField(title_, names->title);
        if (names->comment)
            setField(comment_, names->comment);
        if (names->category)
            setField(category_, names->category);
    }
    popup_.setRow(list_, -1);

    const std::string &name = names ? format : fallbackFormat;
    // %C is the CD comment: the source's, as the field now shows it, or the
    // one of the request.
    const std::string comment = names && names->comment ? fieldText(comment_) : texts.comment;
    const std::size_t count = std::min<std::size_t>(std::size_t(toc.trackCount()), toc.trackTable.size());
    std::vector<TrackTableModel::Row> rows(count);
    trackTotal_ = 0;
    for (std::size_t i = 0; i < count; ++i) {
        TrackRecord &track = rows[i].track;
        track = recordOf(toc.trackTable[i], kbps, sizeRatio_);
        track.catalogue = toc.catalogue;
        const TrackTags tags = names ? tagsOf(*names, i, texts) : tagsOf(texts);
        applyTrackTags(track, tags);
        if (!track.isData())
            trackTotal_ = std::max(trackTotal_, track.trackNumber);
        rows[i].fileName = qtext(trackName(name, track, comment));
    }
    model_->setRows(std::move(rows));
}

void TrackList::setBitrate(std::uint16_t kbps)
{
    kbps_ = kbps;
    refreshMp3Sizes();
}

void TrackList::setSizeRatio(double sizeRatio)
{
    // Negative values and NaN fail the comparison and are stored as 0.
    sizeRatio_ = sizeRatio > 0 ? sizeRatio : 0;
    refreshMp3Sizes();
}

void TrackList::refreshMp3Sizes()
{
    model_->estimateMp3Sizes(
        [this](const TrackRecord &track) { return track.isData() ? 0u : mp3Size(track, kbps_, sizeRatio_); });
}

void TrackList::setProgress(std::uint32_t trackNumber, const QString &text)
{
    model_->setProgress(trackNumber, text);
}

void TrackList::clearProgress()
{
    model_->clearProgress();
}

QString TrackList::progress(std::uint32_t trackNumber) const
{
    return model_->progress(trackNumber);
}

void TrackList::openPopup(int row, const QPoint &globalPos)
{
    openListPopup(list_, row, tracklist::kRecordMenu, tracklist::kBackgroundMenu, popup_, globalPos);
    setMiniIconsCheck(popup_, miniIcons_);
}

bool TrackList::viewCommand(int id)
{
    if (id == listcmd::selectAll && list_) {
        // Data tracks hold no audio a grabber could read: Select all leaves
        // them out.
        for (int row = 0; row < model_->size(); ++row)
            list_->setRowSelected(row, !model_->row(row).track.isData());
        return true;
    }
    return listViewCommand(list_, id, miniIcons_);
}

bool TrackList::keyDown(QKeyEvent &event)
{
    // Shortcuts go through viewCommand first, so that Select all by key leaves out data tracks
    // just as the menu does.
    if (const std::optional<int> command = listShortcutCommand(event))
        return viewCommand(*command);
    return listKeyDown(list_, event, tracklist::kRecordMenu, tracklist::kBackgroundMenu, popup_, miniIcons_);
}

// The record's text takes any name; a tag as much as its field holds.
bool TrackList::allowEdit(int column, std::size_t bytes) const
{
    switch (column) {
    case tracklist::kFilename:
        return true;
    case tracklist::kTitle:
    case tracklist::kArtist:
    case tracklist::kAlbum:
    case tracklist::kGenre:
    case tracklist::kComment:
        return bytes <= kTagEditSize;
    case tracklist::kYear:
        return bytes <= kYearEditSize;
    default:
        return false;
    }
}

void TrackList::editEnded(int row, int column)
{
    if (row < 0 || row >= model_->size())
        return;
    const TrackTableModel::Row &edited = model_->row(row);
    std::string name;
    if (column == tracklist::kFilename && !edited.fileName.trimmed().isEmpty()) {
        name = cutTrackFileName(edited.fileName.toStdString());
        fileNameCharMap(name);
    } else {
        // An emptied name would give a hidden ".mp3": the track is named by
        // the format as after a tag edit.
        // A tag text renames the track by the primary format, also after a
        // refused edit: a name the user typed by hand goes.
        const std::string format = fileNameFormat_ ? fileNameFormat_() : std::string(cddb::kDefaultFormat);
        name = trackName(format, edited.track, fieldText(comment_));
    }
    model_->setFileName(row, qtext(name));
}

} // namespace cd
