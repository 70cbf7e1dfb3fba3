#pragma once

#include "cd/cdSettings.h"
#include "cd/ui/trackList.h"
#include "cddb/cddbSettings.h"
#include "core/profile.h"
#include "names/discRefresh.h"
#include "tools/toolDefinitions.h"
#include "ui/dialogs/pageControls.h"
#include "ui/pages/pageDialog.h"

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LookupJobs;
class PathChooser;
class QAction;
class QMenu;

namespace cdpage {

inline constexpr int kTrackList = 101;
inline constexpr int kArtist = 103;
inline constexpr int kTitle = 105;
inline constexpr int kComment = 107;
inline constexpr int kCategory = 123;
inline constexpr int kUseCddb = 113;
inline constexpr int kSuperGrab = 118;
inline constexpr int kDriveBox = 115;
inline constexpr int kGrabberBox = 117;
inline constexpr int kTempDir = 120;
inline constexpr int kCustom = 122;
inline constexpr int kReadOffset = 126;
inline constexpr int kEjectWhenDone = 127;
inline constexpr int kChooseDrive = 128;
inline constexpr int kChooseTempDir = 129;
inline constexpr int kCover = 130;

// Commands: the buttons and the items of the menus 602 and 700.
inline constexpr int kPlayButton = 110;
inline constexpr int kStopButton = 111;
inline constexpr int kRefreshButton = 112;
inline constexpr int kPlay = 603;
inline constexpr int kStop = 604;
inline constexpr int kRefresh = 702;

} // namespace cdpage

namespace cd {

// The CD page (dialog 100): the disc's track list, drive and grabber choice,
// the disc texts and options, kept in the profile application "CD". Refresh
// asks the jobs to read the disc, with the CDDB page's settings as
// cddbSettings gives them at that moment, and the result builds the list; the
// close-match dialog shows here while the lookup waits. Without jobs Refresh
// does nothing; without cddbSettings the defaults apply.
class CdPage final : public Page {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CdPage)

public:
    // The grabber box offers grabbers.
    explicit CdPage(PageDialog &dialog, std::vector<GrabberEntry> grabbers = {}, LookupJobs *jobs = nullptr,
                    std::function<CddbSettings()> cddbSettings = {});
    ~CdPage() override;

    // Fills the boxes (the tool file's grabbers, the drives) and reads the
    // profile.
    void load() override;
    void save() override;

    TrackList &trackList() { return tracks_; }
    const TrackList &trackList() const { return tracks_; }
    // What the page shows now.
    QString drive() const;
    QString grabber() const;
    QString tempDirectory() const;
    QString grabberOptions() const; // "Custom"
    bool superGrab() const;
    bool useCddb() const;
    // The read offset correction of the drive the box shows, in samples.
    int readOffset() const;
    // Whether the tray opens when a run that grabbed tracks ends well.
    bool ejectWhenDone() const;
    // Where the "..." buttons ask for a disc image and the temporary
    // directory (the system's dialogs until one is given).
    void setPathChooser(std::unique_ptr<PathChooser> chooser);
    // The cover the page shows (null while hidden).
    QPixmap cover() const { return cover_; }
    // The image file's bytes of that cover, which Convert embeds; empty
    // while none is shown.
    const QByteArray &coverImage() const { return coverImage_; }
    // Puts a drive into the drive box, as if typed (an audio CD the file
    // manager opened with the program).
    void setDrive(const QString &drive);

    // What the page's controls hold, as the profile keeps it, and back.
    CdSettings settings() const;
    void setSettings(const CdSettings &settings);

public slots:
    // A view command of the list's menus (the action carries its id): the
    // menus' own commands go each to its slot.
    void menuItem(QAction *action);
    // The buttons: Play plays the cursored track.
    void playCursored();
    void stop();
    void refresh();
    // Shows the disc's cover beside the list, from the bytes of a JPEG or
    // PNG image; empty bytes (or bytes that are no image) hide it. A click
    // on it opens it larger.
    void setCover(const QByteArray &imageBytes);
    // The "..." buttons.
    void chooseDiscImage();
    void chooseTempDirectory();

    // The CDDB page's settings as the page gets them (the defaults without them).
    CddbSettings cddbSettings() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RefreshRequest refreshRequest() const;
    void refreshed(const RefreshResult &result);
    // Plays the track of the popup's record; nothing without one.
    void play();
    std::string driveText() const;
    // The read offset box shows the offset of the drive in the box.
    void showReadOffset();
    void showCoverLarger();
    // Names that a source put into the disc texts, and what the user had
    // typed there before: the names are the named disc's, the typed texts
    // the user's.
    struct NamedField {
        QLineEdit *edit = nullptr;
        std::optional<QString> typed; // engaged while the field shows a source's name
    };
    std::vector<NamedField *> namedFields();
    // The text of a disc field as the user typed it.
    QString typedText(const QLineEdit *edit) const;
    void markNamedFields(const std::vector<QString> &before);

    // Connects each item of a popup menu to its command.
    void connectMenu(QMenu &menu);
    void loadContainerInfo(const Profile &profile);

    std::vector<GrabberEntry> grabbers_;
    LookupJobs *jobs_;
    bool jobRunning_ = false;
    std::function<CddbSettings()> cddbSettings_;
    CdPageControls ui_;
    TrackList tracks_;
    std::unique_ptr<PathChooser> chooser_;
    std::map<QString, int> readOffsets_; // by drive
    bool showingOffset_ = false;
    QPixmap cover_;
    QByteArray coverImage_; // the file cover_ was read from
    NamedField artist_, title_, comment_, category_;
    std::vector<std::int32_t> namedDisc_; // the table the names belong to; empty: no names shown
    bool naming_ = false;
};

} // namespace cd
