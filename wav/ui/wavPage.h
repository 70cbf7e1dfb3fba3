#pragma once

#include "ui/lists/listCommands.h"
#include "ui/pages/pageDialog.h"
#include "wav/ui/wavFileDialog.h"
#include "wav/wavInfo.h"
#include "wav/wavInfoReader.h"

#include <QIcon>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ModelList;
class QAction;
class QMenu;
class QMimeData;

inline constexpr int kWavListId = 32776;

namespace wavcmd {
inline constexpr int addFiles = 401;
inline constexpr int deleteFiles = 501;
} // namespace wavcmd

namespace wav {

class WavTableModel;

// The WAV page (dialog 300): the list of WAV files to encode, each shown
// with its format, size, playing time and estimated MP3 size. The list and
// its view are kept in the profile under "WAV". Files are added by the
// chooser (the system's file dialog unless another is given) or dropped
// onto the list. The list shows the page's WavTableModel.
class WavPage final : public Page {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WavPage)

public:
    explicit WavPage(PageDialog &dialog, std::unique_ptr<WavFileChooser> chooser = makeSystemWavFileChooser());
    ~WavPage() override;

    void load() override;
    void save() override;

    ModelList *list() const { return list_; }
    WavTableModel &model() const { return *model_; }
    // The listed paths as shown, in item order.
    QStringList paths() const;
    // The listed paths as the system's bytes, in item order: the files.
    std::vector<std::string> filePaths() const;

    // Takes the file (its path's bytes) off the list, when listed.
    void removeFile(const std::string &path);

    // The progress column: text for the file's row ("42%", "done", an
    // error), by its path as shown; an empty text clears it. clearProgress
    // clears all.
    void setProgress(const QString &path, const QString &text);
    void clearProgress();
    QString progress(const QString &path) const;

public slots:
    // The MP3 page's bitrate changed: the MP3 sizes follow.
    void setBitrate(std::uint16_t kbps);
    // The chosen encoder's size rule changed (Mp3Page::sizeRatio): the sizes
    // follow.
    void setSizeRatio(double sizeRatio);
    // "Add..." and "Delete" of the menus and keys.
    void addFiles();
    void deleteFiles();

public:
    // Adds the files at the end of the list, as a drop does (the files
    // named on the command line).
    void addPaths(const QStringList &paths);

private slots:
    void openPopup(int row, const QPoint &globalPos);
    void filesDropped(const QMimeData *mime, int row);

private:
    // Connects each item of a popup menu to its command.
    void connectMenu(QMenu &menu);
    bool keyDown(QKeyEvent &event);
    // The paths a user adds that can be listed: files that exist and are
    // not folders (the others reported), each once in the list.
    std::vector<std::string> acceptedFiles(const std::vector<std::string> &paths) const;
    // At the end, or before the row `before`; without readHeaders the rows
    // wait for headersRead.
    void insertFiles(const std::vector<std::string> &paths, int before = -1, bool readHeaders = true);
    void headersRead(std::vector<WavInfo> &infos);
    std::uint32_t mp3Size(const WavInfo &info) const;
    void refreshMp3Sizes();
    void loadProfile();
    void saveProfile() const;

    std::unique_ptr<WavFileChooser> chooser_;
    WavTableModel *model_;
    ModelList *list_ = nullptr;
    QIcon otherFileIcon_;
    QIcon wavIcon_;
    bool miniIcons_ = false;
    std::uint16_t kbps_ = 0; // until the MP3 page tells its bitrate
    double sizeRatio_ = 0;   // 0: the size follows the bitrate
    ListPopup popup_;
    std::unique_ptr<WavInfoReader> headers_; // the stored list's, after the first paint
};

} // namespace wav
