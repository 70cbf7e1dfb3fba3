#pragma once

#include "app/pages.h"
#include "tools/launcher.h"
#include "tools/toolLists.h"
#include "tools/ui/sessionWindow.h"

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class LookupJobs;
class ConversionControl;
class Notebook;
class MessageLine;
class PageDialog;
class ProgressTally;
class QProgressBar;
class QAction;
class QHBoxLayout;
class QToolButton;

namespace cd {
class CdPage;
}
namespace cddb {
class CddbPage;
}
namespace wav {
class WavPage;
}
namespace tools {
class Mp3Page;
}

// Control ids of the client window's children.
namespace client {
inline constexpr int kNotebook = 32776;
inline constexpr int kConvert = 50;
inline constexpr int kStop = 51;
inline constexpr int kCancel = 52;
inline constexpr int kErrorLine = 42;
inline constexpr int kStatusLine = 43;
} // namespace client

// The main window's content: the notebook of the five pages above a strip
// with Convert, Stop and Cancel and the status and error lines. It owns the
// page dialogs (and with them their page behaviours) and hands out the pages.
class ClientWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientWindow)

public:
    using DialogFactory = std::function<PageDialog *(int dialogId, QWidget *parent)>;
    // Whether create builds every page, or the CD page only and the others
    // right after the window's first paint (so that it comes sooner), or
    // when one of them is asked for or turned to before that.
    enum class PagesBuilt { AllAtOnce, OthersAfterFirstPaint };
    // The others come at the latest this long after create, painted or not.
    static constexpr int kLaterPagesAtMostMs = 1000;

    explicit ClientWindow(QWidget *parent = nullptr);
    ~ClientWindow() override;

    // Reads the tool lists, builds the notebook and its pages (by default
    // with loadPageDialog: the dialogs with their behaviour), loading each page in table order right
    // after it is built, the buttons and the message lines. The MP3 page's
    // bitrate reaches the WAV page and the CD page's track list. False when
    // the notebook or a page cannot be set up; the window is then unusable.
    bool create(const DialogFactory &factory = {}, PagesBuilt built = PagesBuilt::AllAtOnce);
    // The program's own window: create with the pages of pageFactory served
    // by jobs, and the window attached to them (attachJobs).
    bool create(LookupJobs &jobs, PagesBuilt built = PagesBuilt::AllAtOnce);

    // Cancel follows the jobs: enabled exactly while one runs, and pressing
    // it cancels the running one.
    void attachJobs(LookupJobs &jobs);

    // Cancels a lookup, stops a conversion and removes what it left
    // unfinished (ConversionControl::endForClose), closes the pages in the
    // order About, MP3, WAV, CDDB, CD (each saves its settings), then ends
    // the main loop. Runs once.
    void closeWindow();

    Notebook *notebook() const { return notebook_; }
    // Builds the pages not built yet first.
    PageDialog *pageDialog(PageRow row) const;
    // The pages built so far, in table order.
    std::size_t pagesBuilt() const { return built_; }
    int pageId(PageRow row) const { return pageIds_[row]; }
    // The page behaviours; nullptr when a dialog was built without its own.
    cd::CdPage *cdPage() const;
    cddb::CddbPage *cddbPage() const;
    wav::WavPage *wavPage() const;
    tools::Mp3Page *mp3Page() const;
    // The session's launcher, tool lists and conversion run.
    Launcher &launcher() { return launcher_; }
    const ToolLists &toolLists() const { return tools_; }
    ConversionControl &conversion() { return *conversion_; }
    // The one window of the run's programs' output (owned by the launcher).
    tools::ui::ToolOutputWindow *toolOutput() const { return toolOutputWindow_; }
    // Shows it beside the main window, without taking the keyboard.
    void openToolOutput();

    // The bar beside the status line: how far the run has come, in bytes of
    // audio, with the files, the time taken and the time left as its text.
    // Hidden until the first run.
    QProgressBar *progressBar() const { return progressBar_; }
    void showProgress(const ProgressTally &tally, std::int64_t nowMs);

    // The strip's height as it is laid out now.
    int buttonBarHeight() const;
    // The size of a first start: every column of the track list and the
    // whole strip in sight, at least 350 x 229 dialog units.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // The buttons: Convert starts the run, Stop stops it, Cancel abandons
    // the worker's network job.
    void convert();
    void stop();
    void cancel();
    // The run has ended: Convert again, Stop no more.
    void runFinished();

signals:
    // The pages are closed: the main loop is to end.
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Builds and loads the pages up to count in table order; false when one
    // could not be built.
    bool buildPages(std::size_t count) const;
    void layOut();
    void fitProgressText(const QString &text);
    int trackListWidth() const;
    void connectBitrate(tools::Mp3Page &mp3);
    void clearErrorsBefore();

    ToolLists tools_;
    Launcher launcher_;
    std::unique_ptr<ConversionControl> conversion_;

    Notebook *notebook_ = nullptr;
    DialogFactory load_;
    mutable std::array<PageDialog *, kPageCount> dialogs_{};
    mutable std::size_t built_ = 0;
    mutable bool building_ = false;
    std::array<int, kPageCount> pageIds_{};
    QToolButton *convert_ = nullptr;
    QToolButton *stop_ = nullptr;
    QToolButton *cancel_ = nullptr;
    QAction *toolOutput_ = nullptr;
    QPointer<tools::ui::ToolOutputWindow> toolOutputWindow_;
    LookupJobs *jobs_ = nullptr;
    MessageLine *statusLine_ = nullptr;
    MessageLine *errorLine_ = nullptr;
    QProgressBar *progressBar_ = nullptr;
    QHBoxLayout *strip_ = nullptr;
    bool closed_ = false;
    bool linesAttached_ = false;    // the report goes to this window's lines
    bool startupError_ = false;     // the error line holds the tool file's problem
};
