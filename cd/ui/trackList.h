#pragma once

#include "ui/lists/listBehaviour.h"
#include "ui/lists/listWidget.h"

#include <QIcon>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class PageDialog;
class QMenu;
struct CddbMatch;
struct DiscInfo;
struct DiscTexts;
struct DiscToc;

// The CD page's track list (container 101): one RecordWith<TrackRecord> per
// track, its text the track's file name. Built anew from the disc refresh
// refresh's result, edited in place, with the popup menus 602 and 700.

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

} // namespace tracklist

// The list's state on the CD page: the icons, the mini-icons flag, the popup
// state and the bitrate generation the MP3 sizes were last computed for.
class TrackList final {
public:
    TrackList();

    // Columns and settings of the page's list (split details view, left pane
    // up to "Filename", split bar at 100, titles), its keys and the icons.
    void setUp(PageDialog &page);
    // Frees every record and the columns (the page closes).
    void release();

    ListWidget *list() const { return list_; }
    PopupState &popup() { return popup_; }
    bool miniIcons() const { return miniIcons_; }
    void setMiniIcons(bool on) { miniIcons_ = on; }

    // Replaces the records from the table of contents of a refresh. With a
    // disc record (disc not null) the tracks are tagged from it and its
    // match, the page's disc texts are set from it and format names the
    // files; without one the tags come from texts and fallbackFormat names
    // them. A format is used up to 255 bytes.
    void buildTrackList(PageDialog &page, const DiscToc &toc, const DiscInfo *disc, const CddbMatch &match,
                        const DiscTexts &texts, const std::string &format, const std::string &fallbackFormat);

    // The primary file name format as the CDDB page holds it at the moment,
    // for the renaming after a tag edit; its default when none is given.
    void setFileNameFormat(std::function<std::string()> format) { fileNameFormat_ = std::move(format); }

    // The MP3 size of every record by the current bitrate.
    void refreshMp3Sizes();
    // refreshMp3Sizes when the bitrate generation moved since the last time
    // (the page is shown).
    void refreshMp3SizesIfChanged();

    // The list's notifications CN_REALLOCPSZ, CN_ENDEDIT and CN_CONTEXTMENU.
    void control(PageDialog &page, int code, void *data);
    // WM_MENUEND.
    bool menuEnd(const QMenu *menu);
    // View commands 703 to 706, 710 and 711.
    bool viewCommand(int id);

private:
    bool keyDown(PageDialog &page, QKeyEvent &event);
    void reallocText(ListEditInfo &edit) const;
    void endEdit(PageDialog &page, const ListEditInfo &edit) const;

    ListWidget *list_ = nullptr;
    QIcon audioIcon_;
    QIcon dataIcon_;
    bool miniIcons_ = false;
    PopupState popup_;
    unsigned bitrateGeneration_ = 0; // as the counter starts
    std::function<std::string()> fileNameFormat_;
};
