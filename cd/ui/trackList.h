#pragma once

#include "ui/lists/listBehaviour.h"
#include "ui/lists/listWidget.h"

#include <QIcon>
#include <QObject>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PageDialog;
class QLineEdit;
struct CddbMatch;
struct DiscInfo;
struct DiscToc;
struct TrackRecord;

// The CD page's track list (container 101): one RecordWith<TrackRecord> per
// track, its text the track's file name. Built anew from the disc refresh
// job's hand-over, edited in place, with the popup menus 602 and 700.

namespace tracklist {

// Columns of the details view, in their order.
enum Column : int {
    kIcon = 0,
    kFilename,
    kTrackNumber,
    kType,
    kTime,
    kSize,
    kMp3Size,
    kTitle,
    kArtist,
    kAlbum,
    kYear,
    kGenre,
    kComment,
    kColumnCount
};

inline constexpr int kRecordMenu = 602;
inline constexpr int kBackgroundMenu = 700;

std::vector<ListColumn> trackColumns();

// The two file name formats as the CDDB page holds them now (controls 417
// and 421), at most 255 bytes; its defaults while no CDDB page is loaded.
std::string fileNameFormat();
std::string fallbackFileNameFormat();

} // namespace tracklist

namespace cd {

// The list on the CD page: the icons, the mini-icons flag, the popup state
// and the bitrate the MP3 sizes are computed for. It reads and fills the
// CD page's disc texts (artist, title, comment, category).
class TrackList final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrackList)

public:
    explicit TrackList(PageDialog &page);
    ~TrackList() override;

    // Columns and settings of the page's list (split details view, left pane
    // up to "Filename", split bar at 100, titles) and the icons.
    void setUp();
    // Frees every record and the columns (the page closes).
    void release();

    ListWidget *list() const { return list_; }
    PopupState &popup() { return popup_; }
    bool miniIcons() const { return miniIcons_; }
    void setMiniIcons(bool on) { miniIcons_ = on; }

    // The reply of the disc refresh job: takes its results (lookupToc and
    // lookupConnection are none afterwards) and replaces the records from the
    // table of contents, with the disc of the connection (if any) and the
    // match. Nothing changes when no table of contents was left.
    void buildTrackList();
    // The same from given parts; disc is null without CDDB data.
    void buildTrackList(const DiscToc &toc, const DiscInfo *disc, const CddbMatch &match);

    // The MP3 size of every record by the current bitrate.
    void refreshMp3Sizes();
    // View commands 703 to 706, 710 and 711; false for another id.
    bool viewCommand(int id);

public slots:
    // The MP3 page's bitrate changed: the MP3 sizes follow.
    void setBitrate(std::uint16_t kbps);

private slots:
    void openPopup(ListRecord *record, const QPoint &globalPos);
    void editEnded(ListRecord *record, int column);

private:
    bool keyDown(QKeyEvent &event);
    bool allowEdit(int column, std::size_t bytes) const;
    std::string fieldText(const QLineEdit *field) const;
    std::string trackName(std::string_view format, const TrackRecord &track) const;

    ListWidget *list_;
    QLineEdit *artist_;
    QLineEdit *title_;
    QLineEdit *comment_;
    QLineEdit *category_;
    QIcon audioIcon_;
    QIcon dataIcon_;
    bool miniIcons_ = false;
    std::uint16_t kbps_ = 0; // until the MP3 page tells its bitrate
    PopupState popup_;
};

} // namespace cd
