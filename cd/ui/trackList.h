#pragma once

#include "cd/trackTableModel.h"
#include "tags/tagWriter.h"
#include "ui/lists/listCommands.h"

#include <QIcon>
#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ModelList;
class PageDialog;
class QLineEdit;
struct CddbMatch;
struct DiscInfo;
struct DiscNames;
struct DiscTexts;
struct DiscToc;
struct TrackRecord;

// The CD page's track list (container 101): a cd::TrackTableModel of one row
// per track, shown by the page's ModelList. Built anew from the disc
// refresh's result, edited in place, with the popup menus 602 and 700.

namespace tracklist {

// Columns of the details view, in their order: the model's.
enum Column : int {
    kIcon = cd::TrackTableModel::Icon,
    kFilename = cd::TrackTableModel::Filename,
    kTrackNumber = cd::TrackTableModel::TrackNumber,
    kType = cd::TrackTableModel::Type,
    kTime = cd::TrackTableModel::Time,
    kSize = cd::TrackTableModel::Size,
    kMp3Size = cd::TrackTableModel::Mp3Size,
    kTitle = cd::TrackTableModel::Title,
    kArtist = cd::TrackTableModel::Artist,
    kAlbum = cd::TrackTableModel::Album,
    kYear = cd::TrackTableModel::Year,
    kGenre = cd::TrackTableModel::Genre,
    kComment = cd::TrackTableModel::Comment,
    kProgress = cd::TrackTableModel::Progress, // the run's word on the track while and after it is converted
    kColumnCount = cd::TrackTableModel::ColumnCount
};

inline constexpr int kRecordMenu = 602;
inline constexpr int kBackgroundMenu = 700;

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

    // Settings of the page's list (split details view, left pane up to
    // "Filename", split bar at 100, titles) and the icons.
    void setUp();
    // Empties the list (the page closes).
    void release();

    ModelList *list() const { return list_; }
    TrackTableModel &model() const { return *model_; }
    ListPopup &popup() { return popup_; }
    bool miniIcons() const { return miniIcons_; }
    void setMiniIcons(bool on) { miniIcons_ = on; }

    // Replaces the rows from the table of contents of a refresh. With a
    // disc record (disc not null) the tracks are tagged from it and its
    // match, the page's disc texts are set from it and format names the
    // files; without one the tags come from texts and fallbackFormat names
    // them. A format is used up to 255 bytes.
    void buildTrackList(const DiscToc &toc, const DiscInfo *disc, const CddbMatch &match, const DiscTexts &texts,
                        const std::string &format, const std::string &fallbackFormat);
    // The same from the names of any source (names not null): the page's CD
    // artist and title show the album artist and album; its comment and
    // category the source's, when it has them. Each track is tagged with its
    // title, its own artist (else the album artist), the album, the year, the
    // comment and the genre (the source's, else the category); format names
    // the files. Without names, as above without a record. The names stay
    // beside the list (discNames).
    void buildTrackList(const DiscToc &toc, const DiscNames *names, const DiscTexts &texts, const std::string &format,
                        const std::string &fallbackFormat);
    // The names the list was last built from (album artist, disc number,
    // MusicBrainz ids for the tags, by the index of the track in the disc's
    // table); nullptr when it was built without names.
    const DiscNames *discNames() const { return names_.get(); }
    // The disc's track count for the tags: the last audio track's number
    // (0 before the first refresh).
    std::uint32_t trackTotal() const { return trackTotal_; }

    // The primary file name format as the CDDB page holds it at the moment,
    // for the renaming after a tag edit; its default when none is given.
    void setFileNameFormat(std::function<std::string()> format) { fileNameFormat_ = std::move(format); }

    // The MP3 size of every track by the current bitrate.
    void refreshMp3Sizes();
    // The progress column: text for the track's row ("Grabbing 42%",
    // "done", an error); an empty text clears it. clearProgress clears all.
    void setProgress(std::uint32_t trackNumber, const QString &text);
    void clearProgress();
    QString progress(std::uint32_t trackNumber) const;

    // View commands 703 to 706, 710 and 711; false for another id.
    bool viewCommand(int id);

public slots:
    // The MP3 page's bitrate changed: the MP3 sizes follow.
    void setBitrate(std::uint16_t kbps);
    // The chosen encoder's size rule changed (Mp3Page::sizeRatio): the sizes
    // follow.
    void setSizeRatio(double sizeRatio);

private slots:
    void openPopup(int row, const QPoint &globalPos);
    void editEnded(int row, int column);

private:
    bool keyDown(QKeyEvent &event);
    bool allowEdit(int column, std::size_t bytes) const;
    std::string fieldText(const QLineEdit *field) const;

    TrackTableModel *model_;
    ModelList *list_ = nullptr;
    QLineEdit *artist_ = nullptr;
    QLineEdit *title_ = nullptr;
    QLineEdit *comment_ = nullptr;
    QLineEdit *category_ = nullptr;
    QIcon audioIcon_;
    QIcon dataIcon_;
    bool miniIcons_ = false;
    std::uint16_t kbps_ = 0; // until the MP3 page tells its bitrate
    double sizeRatio_ = 0;   // 0: the size follows the bitrate
    ListPopup popup_;
    std::function<std::string()> fileNameFormat_;
    std::shared_ptr<const DiscNames> names_;
    std::uint32_t trackTotal_ = 0;
};

} // namespace cd
