#include "cd/ui/trackList.h"

#include "cd/discToc.h"
#include "cd/fileNames.h"
#include "cd/trackRecord.h"
#include "cd/ui/cdPage.h"
#include "cddb/discRefresh.h"
#include "core/controlId.h"
#include "core/strings.h"
#include "resources/icons.h"
#include "resources/menus.h"
#include "tools/mp3Bitrate.h"
#include "ui/pages/pageDialog.h"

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
    return channels * 2u * 44100u;
}

std::uint32_t mp3Size(const TrackRecord &track, std::uint16_t kbps)
{
    return estimateMp3Size(track.size, bytesPerSecond(track.channels), kbps);
}

QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string fieldText(const PageDialog &page, int id, std::size_t maxBytes = kFieldMax)
{
    const auto *edit = findControl<QLineEdit>(&page, id);
    return edit ? cutUtf8(edit->text().toStdString(), maxBytes) : std::string();
}

void setField(PageDialog &page, int id, const std::optional<std::string> &text)
{
    if (auto *edit = findControl<QLineEdit>(&page, id))
        edit->setText(qtext(text.value_or(std::string())));
}

std::string trackName(std::string_view format, const TrackRecord &track, const std::string &comment)
{
    return makeTrackFileName(cutUtf8(std::string(format), kFormatMax), track, cutUtf8(comment, kFieldMax));
}

// A record of the table of contents, tags and name still empty.
TrackRecord recordOf(const TocEntry &entry, std::uint16_t kbps)
{
    TrackRecord track = entry.isData() ? makeDataTrackRecord(entry.trackNumber, entry.size, entry.channels)
                                       : makeAudioTrackRecord(entry.trackNumber, entry.length.minute,
                                                              entry.length.second, entry.size, entry.channels);
    if (!track.isData())
        track.mp3Size = mp3Size(track, kbps);
    return track;
}

template <typename Get, typename Store> ListColumn tagColumn(const char *title, Get get, Store store)
{
    return ListColumn::editableField<TrackRecord>(
        QString::fromLatin1(title), [get](const TrackRecord &t) { return QString::fromUtf8(get(t).c_str()); },
        [store](TrackRecord &t, const QString &text) { store(t) = text.toStdString(); });
}

} // namespace

namespace tracklist {

std::vector<ListColumn> trackColumns()
{
    using Kind = ListColumn::Kind;
    std::vector<ListColumn> columns;
    columns.push_back(ListColumn::iconColumn(QStringLiteral("Icon")));
    columns.push_back(ListColumn::textColumn(QStringLiteral("Filename")));
    columns.push_back(ListColumn::field<TrackRecord>(QStringLiteral("Track #"), Kind::Number,
                                                     [](const TrackRecord &t) { return qulonglong(t.trackNumber); }));
    columns.push_back(ListColumn::field<TrackRecord>(QStringLiteral("Type"), Kind::Text, [](const TrackRecord &t) {
        return QString::fromUtf8(t.typeText.c_str());
    }));
    columns.push_back(ListColumn::field<TrackRecord>(QStringLiteral("Time"), Kind::Text, [](const TrackRecord &t) {
        return QString::fromUtf8(t.timeText.c_str());
    }));
    columns.push_back(ListColumn::field<TrackRecord>(QStringLiteral("Size"), Kind::Number,
                                                     [](const TrackRecord &t) { return qulonglong(t.size); }));
    columns.push_back(ListColumn::field<TrackRecord>(QStringLiteral("MP3 Size"), Kind::Number,
                                                     [](const TrackRecord &t) { return qulonglong(t.mp3Size); }));
    columns.push_back(tagColumn(
        "Title", [](const TrackRecord &t) -> const auto & { return t.tag.title; },
        [](TrackRecord & t) -> auto & { return t.tag.title; }));
    columns.push_back(tagColumn(
        "Artist", [](const TrackRecord &t) -> const auto & { return t.tag.artist; },
        [](TrackRecord & t) -> auto & { return t.tag.artist; }));
    columns.push_back(tagColumn(
        "Album", [](const TrackRecord &t) -> const auto & { return t.tag.album; },
        [](TrackRecord & t) -> auto & { return t.tag.album; }));
    columns.push_back(tagColumn(
        "Year", [](const TrackRecord &t) -> const auto & { return t.tag.year; },
        [](TrackRecord & t) -> auto & { return t.tag.year; }));
    columns.push_back(tagColumn(
        "Genre", [](const TrackRecord &t) -> const auto & { return t.tag.genre; },
        [](TrackRecord & t) -> auto & { return t.tag.genre; }));
    columns.push_back(tagColumn(
        "Comment", [](const TrackRecord &t) -> const auto & { return t.tag.comment; },
        [](TrackRecord & t) -> auto & { return t.tag.comment; }));
    return columns;
}

} // namespace tracklist

TrackList::TrackList()
{
    popup_.loadMenu = &loadMenu;
}

void TrackList::setUp(PageDialog &page)
{
    list_ = findControl<ListWidget>(&page, cdpage::kTrackList);
    audioIcon_ = resourceIcon(kAudioTrackIcon);
    dataIcon_ = resourceIcon(kDataTrackIcon);
    if (!list_)
        return;
    list_->setColumns(tracklist::trackColumns());
    ContainerInfo info = list_->containerInfo();
    info.lastLeftField = tracklist::kFilename;
    info.splitBar = kSplitBar;
    info.attributes = (info.attributes & ~(CV_ICON | CV_NAME | CV_TREE)) | CV_DETAIL | CA_DETAILSVIEWTITLES;
    list_->setContainerInfo(info, CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR);
    list_->setKeyHandler([this, &page](QKeyEvent &event) { return keyDown(page, event); });
}

void TrackList::release()
{
    audioIcon_ = QIcon();
    dataIcon_ = QIcon();
    if (!list_)
        return;
    popup_.record = nullptr;
    list_->removeAllRecords();
    list_->setColumns({});
}

void TrackList::buildTrackList(PageDialog &page, const DiscToc &toc, const DiscInfo *disc, const CddbMatch &match,
                               const DiscTexts &texts, const std::string &format, const std::string &fallbackFormat)
{
    const std::uint16_t kbps = currentBitrate();
    if (!list_)
        return;
    if (disc) {
        setField(page, cdpage::kArtist, disc->artist);
        setField(page, cdpage::kTitle, disc->title);
        setField(page, cdpage::kComment, disc->extendedData);
        setField(page, cdpage::kCategory, match.category.str());
    }
    popup_.record = nullptr;
    list_->removeAllRecords();

    const std::string &name = disc ? format : fallbackFormat;
    // %C is the CD comment: the record's, as the field now shows it, or the
    // one of the request.
    const std::string comment = disc ? fieldText(page, cdpage::kComment) : texts.comment;
    const std::size_t count = std::min<std::size_t>(std::size_t(toc.trackCount()), toc.trackTable.size());
    ListRecords records = ListWidget::allocateRecords<TrackRecord>(count);
    for (std::size_t i = 0; i < count; ++i) {
        ListRecord &record = *records[i];
        TrackRecord &track = *record.fields<TrackRecord>();
        track = recordOf(toc.trackTable[i], kbps);
        if (disc) {
            const DiscInfo::Track entry = i < disc->tracks.size() ? disc->tracks[i] : DiscInfo::Track{};
            track.tag.title = entry.title.value_or(std::string());
            track.tag.artist = disc->artist.value_or(std::string());
            track.tag.album = disc->title.value_or(std::string());
            track.tag.comment = entry.extendedData.value_or(std::string());
            track.tag.year = disc->year.value_or(std::string());
            // The record's own genre (DGENRE) names the tag's genre better
            // than the category the server files it under.
            track.tag.genre = disc->genre ? std::string_view(*disc->genre) : match.category.view();
        } else {
            track.tag.artist = cutUtf8(texts.artist, kFieldMax);
            track.tag.album = cutUtf8(texts.title, kFieldMax);
            track.tag.comment = cutUtf8(texts.comment, kFieldMax);
            track.tag.genre = cutUtf8(texts.category, kFieldMax);
        }
        record.icon = track.isData() ? dataIcon_ : audioIcon_;
        record.text = qtext(trackName(name, track, comment));
    }
    list_->insertRecords(std::move(records));
}

void TrackList::refreshMp3Sizes()
{
    if (!list_)
        return;
    const std::uint16_t kbps = currentBitrate();
    for (ListRecord *r = list_->firstRecord(); r; r = list_->nextRecord(r)) {
        TrackRecord *track = r->fields<TrackRecord>();
        if (!track)
            continue;
        if (kbps == 0)
            track->mp3Size = 0;
        else if (!track->isData())
            track->mp3Size = mp3Size(*track, kbps);
    }
    list_->invalidateColumns();
}

void TrackList::refreshMp3SizesIfChanged()
{
    const unsigned generation = bitrateGeneration();
    if (generation == bitrateGeneration_)
        return;
    bitrateGeneration_ = generation;
    refreshMp3Sizes();
}

void TrackList::control(PageDialog &page, int code, void *data)
{
    if (!list_ || (!data && code != CN_CONTEXTMENU))
        return;
    switch (code) {
    case CN_REALLOCPSZ:
        reallocText(*static_cast<ListEditInfo *>(data));
        return;
    case CN_ENDEDIT:
        endEdit(page, *static_cast<const ListEditInfo *>(data));
        return;
    case CN_CONTEXTMENU:
        openListPopup(&page, cdpage::kTrackList, static_cast<ListRecord *>(data), tracklist::kRecordMenu,
                      tracklist::kBackgroundMenu, popup_, list_->lastContextMenuPosition());
        setMiniIconsCheck(popup_, miniIcons_);
        return;
    default:
        return;
    }
}

bool TrackList::menuEnd(const QMenu *menu)
{
    return endListPopup(menu, popup_);
}

bool TrackList::viewCommand(int id)
{
    return listViewCommand(list_, id, miniIcons_);
}

bool TrackList::keyDown(PageDialog &page, QKeyEvent &event)
{
    return listKeyDown(&page, list_, event, tracklist::kRecordMenu, tracklist::kBackgroundMenu, popup_, miniIcons_);
}

void TrackList::reallocText(ListEditInfo &edit) const
{
    if (list_->isTextColumn(edit.column)) {
        edit.allow = true;
        return;
    }
    switch (edit.column) {
    case tracklist::kTitle:
    case tracklist::kArtist:
    case tracklist::kAlbum:
    case tracklist::kGenre:
    case tracklist::kComment:
        edit.allow = edit.size <= kTagEditSize;
        return;
    case tracklist::kYear:
        edit.allow = edit.size <= kYearEditSize;
        return;
    default:
        edit.allow = false;
        return;
    }
}

void TrackList::endEdit(PageDialog &page, const ListEditInfo &edit) const
{
    ListRecord *record = edit.record;
    const TrackRecord *track = record ? record->fields<TrackRecord>() : nullptr;
    if (!track || !list_->contains(record))
        return;
    std::string name;
    if (list_->isTextColumn(edit.column)) {
        name = cutTrackFileName(record->text.toStdString());
        fileNameCharMap(name);
    } else {
        // A tag text renames the track by the primary format, also after a
        // refused edit: a name the user typed by hand goes.
        const std::string format = fileNameFormat_ ? fileNameFormat_() : std::string(cddb::kDefaultFormat);
        name = trackName(format, *track, fieldText(page, cdpage::kComment));
    }
    record->text = qtext(name);
    list_->invalidateRecord(record);
}
