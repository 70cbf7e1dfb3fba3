#include "app/clientWindow.h"

#include "app/conversionControl.h"
#include "app/messageLine.h"
#include "app/notebook.h"
#include "app/pages.h"
#include "cd/ui/cdPage.h"
#include "cddb/ui/cddbPage.h"
#include "core/report.h"
#include "names/lookupJobs.h"
#include "tools/progressTally.h"
#include "tools/ui/mp3Page.h"
#include "tools/ui/sessionWindow.h"
#include "ui/dialogs/dialogUnits.h"
#include "ui/dialogs/icons.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"
#include "wav/ui/wavPage.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QShortcut>
#include <QStyleOptionProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMiniIcon = 16;

report::LineSetter lineSetter(MessageLine *line)
{
    return [target = QPointer<MessageLine>(line)](const QString &text) {
        if (target)
            target->setMessage(text);
    };
}

} // namespace

ClientWindow::ClientWindow(QWidget *parent)
    : QWidget(parent), conversion_(std::make_unique<ConversionControl>(launcher_, tools_, [this] {
          return ConversionPages{cdPage(), wavPage(), mp3Page(), cddbPage()};
      }))
{
    // Every grabber and encoder gets a tab of the one Tool output window.
    toolOutputWindow_ = tools::ui::installSessionWindows(launcher_);
    conversion::ConversionJob *job = &conversion_->job();
    connect(&launcher_, &Launcher::finished, job, &conversion::ConversionJob::advance);
    // Queued: the buttons switch back once Convert's own handling is over.
    connect(job, &conversion::ConversionJob::finished, this, &ClientWindow::runFinished, Qt::QueuedConnection);
    conversion_->setProgressListener([this] {
        if (progressBar_)
            showProgress(conversion_->tally(), conversion_->nowMs());
    });
}

ClientWindow::~ClientWindow()
{
    if (linesAttached_)
        report::detachLines();
}

bool ClientWindow::create(LookupJobs &jobs, PagesBuilt built)
{
    // The pages take the tool lists that create reads first.
    if (!create(pageFactory(jobs, tools_), built))
        return false;
    attachJobs(jobs);
    return true;
}

bool ClientWindow::create(const DialogFactory &factory, PagesBuilt built)
{
    tools_ = readToolLists();
    load_ = factory ? factory : DialogFactory([this](int dialogId, QWidget *parent) {
        return loadPageDialog(dialogId, parent, tools_);
    });
    // The pages are built in the font they are shown in, so their dialog
    // units come out right.
    const QFont font = dialogFont();
    setFont(font);

    notebook_ = new Notebook(this);
    setControlId(notebook_, client::kNotebook);
    for (std::size_t row = 0; row < kPageCount; ++row) {
        const NotebookPageRow &page = kNotebookPages[row];
        pageIds_[row] = notebook_->insertPage(page.style);
        if (!pageIds_[row] ||
            !notebook_->setStatusLineText(pageIds_[row], QCoreApplication::translate("QUENDRIL", page.statusText)) ||
            !notebook_->setTabText(pageIds_[row], QCoreApplication::translate("QUENDRIL", page.tabText)) ||
            !notebook_->setPageData(pageIds_[row], &page))
            return false;
    }
    // Reports of the pages' loading go to the standard streams: the message
    // lines do not exist yet.
    if (!buildPages(built == PagesBuilt::AllAtOnce ? kPageCount : CdPage + 1)) {
        dialogs_.fill(nullptr);
        return false;
    }
    notebook_->turnToPage(pageIds_[CdPage]);

    const int wC = dialogUnitsToPixelsX(34, font), hC = dialogUnitsToPixelsY(20, font);
    const int wS = dialogUnitsToPixelsX(26, font), hS = dialogUnitsToPixelsY(20, font);
    const int wA = dialogUnitsToPixelsX(34, font), hA = dialogUnitsToPixelsY(20, font);

    errorLine_ = new MessageLine(MessageLine::Error, this);
    statusLine_ = new MessageLine(MessageLine::Status, this);
    setControlId(errorLine_, client::kErrorLine);
    setControlId(statusLine_, client::kStatusLine);
    progressBar_ = new QProgressBar(this);
    progressBar_->setRange(0, 1000);
    progressBar_->setTextVisible(true);
    progressBar_->setAlignment(Qt::AlignCenter);
    progressBar_->setAccessibleName(tr("Conversion progress"));
    progressBar_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Wide enough for the text of a long run from the start, so the window's
    // least width already leaves the bar its room.
    fitProgressText(QStringLiteral("10 of 10 files, 100 of 100 MB, 0:00 elapsed, 0:00 left"));
    progressBar_->hide();

    auto makeButton = [this](int id, int icon, const QString &text, QSize size) {
        auto *button = new QToolButton(this);
        setControlId(button, id);
        button->setIcon(resourceIcon(icon));
        button->setIconSize(QSize(kMiniIcon, kMiniIcon));
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFocusPolicy(Qt::StrongFocus);
        // The designed size, or what the label and icon need in a larger font.
        const QFontMetrics metrics = button->fontMetrics();
        QString label = text;
        label.remove(QLatin1Char('&'));
        const QSize needed(metrics.horizontalAdvance(label) + 2 * metrics.averageCharWidth(),
                           kMiniIcon + metrics.height() + 6);
        button->setFixedSize(size.expandedTo(needed));
        return button;
    };
    convert_ = makeButton(client::kConvert, 1008, tr("&Convert"), QSize(wC, hC));
    stop_ = makeButton(client::kStop, 1007, tr("&Stop"), QSize(wS, hS));
    cancel_ = makeButton(client::kCancel, 1009, tr("Ca&ncel"), QSize(wA, hA));
    // Told apart from the CD page's Stop (playing) for a screen reader.
    stop_->setAccessibleName(tr("Stop conversion"));
    connect(convert_, &QToolButton::clicked, this, &ClientWindow::convert);
    connect(stop_, &QToolButton::clicked, this, &ClientWindow::stop);
    connect(cancel_, &QToolButton::clicked, this, &ClientWindow::cancel);
    // Ctrl+Return converts from wherever the focus is in the window, as
    // Alt+C does.
    auto *convertKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    auto *convertKeypad = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    for (QShortcut *key : {convertKey, convertKeypad}) {
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, [this] {
            if (convert_->isEnabled())
                convert();
        });
    }
    // The output of the run's programs: from the window's context menu or
    // with Ctrl+T.
    toolOutput_ = new QAction(tr("&Tool output"), this);
    toolOutput_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    toolOutput_->setShortcutContext(Qt::WindowShortcut);
    connect(toolOutput_, &QAction::triggered, this, &ClientWindow::openToolOutput);
    addAction(toolOutput_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setTabOrder(convert_, stop_);
    setTabOrder(stop_, cancel_);
    setTabOrder(cancel_, notebook_);

    convert_->setEnabled(true);
    stop_->setEnabled(false);
    cancel_->setEnabled(false);

    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Base));
    setPalette(background);

    for (PageDialog *dialog : dialogs_) {
        if (dialog)
            dialog->setFont(font);
    }

    layOut();
    notebook_->setFocus();
    report::attachLines(lineSetter(statusLine_), [this, show = lineSetter(errorLine_)](const QString &text) {
        // Which job an error came from: the lines are set on this thread in
        // the order the worker's signals come.
        startupError_ = false;
        show(text);
    });
    linesAttached_ = true;
    if (!tools_.problem.isEmpty()) {
        showError(tools_.problem);
        // The tool file's problem stays until the user has read it: a
        // Refresh of a disc named on the command line does not take it away.
        startupError_ = true;
    }
    if (built_ < kPageCount) {
        // The rest once the window has been painted (or whenever one of
        // them is asked for or turned to before that).
        qApp->installEventFilter(this);
        connect(notebook_, &Notebook::pageTurned, this, [this] { buildPages(kPageCount); });
        // Also when no paint comes, as for a window started minimized.
        QTimer::singleShot(kLaterPagesAtMostMs, this, [this] { buildPages(kPageCount); });
    }
    return true;
}

// In the order of the table, each loaded right after it is built: the MP3
// page's bitrate reaches the pages before it.
bool ClientWindow::buildPages(std::size_t count) const
{
    auto *self = const_cast<ClientWindow *>(this);
    const bool wasComplete = built_ == kPageCount;
    bool ok = true;
    while (built_ < count && !building_) {
        const std::size_t row = built_;
        building_ = true;
        PageDialog *dialog = load_(kNotebookPages[row].dialogId, notebook_);
        building_ = false;
        ++built_;
        if (!dialog) {
            // The pages after it are not built either.
            built_ = kPageCount;
            ok = false;
            break;
        }
        dialogs_[row] = dialog;
        notebook_->setPageWindow(pageIds_[row], dialog);
        if (statusLine_) {
            // After create: in the window's font, and the window's sizes
            // made anew (a hidden page's layout does not tell its parents).
            dialog->setFont(font());
            for (QWidget *widget = dialog; widget; widget = widget->parentWidget()) {
                widget->updateGeometry();
                if (QLayout *layout = widget->layout())
                    layout->invalidate();
                if (widget == self)
                    break;
            }
        }
        if (auto *mp3 = qobject_cast<tools::Mp3Page *>(dialog->page()))
            self->connectBitrate(*mp3);
        if (Page *page = dialog->page())
            page->load();
    }
    if (!wasComplete && built_ == kPageCount && statusLine_) {
        // The pages built after create came last in the tab order, after
        // the buttons: these go back to the end, as when every page is built
        // at once.
        for (QWidget *widget : std::initializer_list<QWidget *>{convert_, stop_, cancel_}) {
            QWidget *last = window()->previousInFocusChain();
            if (widget && last != widget)
                setTabOrder(last, widget);
        }
    }
    if (built_ == kPageCount)
        qApp->removeEventFilter(self);
    return ok;
}

PageDialog *ClientWindow::pageDialog(PageRow row) const
{
    if (std::size_t(row) >= built_)
        buildPages(kPageCount);
    return dialogs_[row];
}

bool ClientWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The first paint of this window: the other pages follow at once, after
    // the frame is on the screen.
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == window()) {
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { buildPages(kPageCount); });
    }
    return QWidget::eventFilter(watched, event);
}

// At least the designed 350 x 229 dialog units; wider where the track
// list's columns or the strip need it.
QSize ClientWindow::sizeHint() const
{
    const QSize designed(dialogUnitsToPixelsX(350, font()), dialogUnitsToPixelsY(229, font()));
    if (!layout())
        return designed;
    QSize wanted = layout()->sizeHint().expandedTo(designed);
    const QMargins margins = notebook_->contentsMargins();
    wanted.setWidth(std::max(wanted.width(), trackListWidth() + margins.left() + margins.right() + 8));
    return wanted.expandedTo(layout()->minimumSize());
}

// Small enough for any screen, large enough that no page's controls are
// pressed on top of each other.
QSize ClientWindow::minimumSizeHint() const
{
    if (!notebook_)
        return QWidget::minimumSizeHint();
    if (!layout())
        return QWidget::minimumSizeHint();
    // The bar's room is part of the least width also before the first run,
    // so the bar has it whatever size the window was given.
    QSize least = layout()->minimumSize();
    if (progressBar_->isHidden())
        least.setWidth(std::max(least.width(), strip_->minimumSize().width() + progressBar_->minimumWidth() + 5));
    return least;
}

void ClientWindow::attachJobs(LookupJobs &jobs)
{
    jobs_ = &jobs;
    connect(&jobs, &LookupJobs::busyChanged, cancel_, &QWidget::setEnabled);
    // A job's errors come after its start on this thread, in the order the
    // worker's signals come: the line holds this job's errors only.
    connect(&jobs, &LookupJobs::busyChanged, this, [this](bool busy) {
        if (busy)
            clearErrorsBefore();
    });
}

cd::CdPage *ClientWindow::cdPage() const
{
    PageDialog *dialog = pageDialog(CdPage);
    return dialog ? qobject_cast<cd::CdPage *>(dialog->page()) : nullptr;
}

cddb::CddbPage *ClientWindow::cddbPage() const
{
    PageDialog *dialog = pageDialog(CddbPage);
    return dialog ? qobject_cast<cddb::CddbPage *>(dialog->page()) : nullptr;
}

wav::WavPage *ClientWindow::wavPage() const
{
    PageDialog *dialog = pageDialog(WavPage);
    return dialog ? qobject_cast<wav::WavPage *>(dialog->page()) : nullptr;
}

tools::Mp3Page *ClientWindow::mp3Page() const
{
    PageDialog *dialog = pageDialog(Mp3Page);
    return dialog ? qobject_cast<tools::Mp3Page *>(dialog->page()) : nullptr;
}

// The size columns of both lists follow the bitrate and the encoder's size
// rule, from the MP3 page's load on.
void ClientWindow::connectBitrate(tools::Mp3Page &mp3)
{
    if (cd::CdPage *cdPage = this->cdPage()) {
        connect(&mp3, &tools::Mp3Page::bitrateChanged, &cdPage->trackList(), &cd::TrackList::setBitrate);
        connect(&mp3, &tools::Mp3Page::sizeRatioChanged, &cdPage->trackList(), &cd::TrackList::setSizeRatio);
    }
    if (wav::WavPage *wavPage = this->wavPage()) {
        connect(&mp3, &tools::Mp3Page::bitrateChanged, wavPage, &wav::WavPage::setBitrate);
        connect(&mp3, &tools::Mp3Page::sizeRatioChanged, wavPage, &wav::WavPage::setSizeRatio);
    }
}

void ClientWindow::convert()
{
    // Without an encoder nothing can be converted, without a grabber no
    // track: say why instead of starting a run that cannot do anything.
    cd::CdPage *cd = cdPage();
    const bool tracksChosen = cd && cd->trackList().list() && !cd->trackList().list()->selectedRows().empty();
    if (closed_)
        return;
    clearErrorsBefore();
    if (tools_.encoders.empty() || (tools_.grabbers.empty() && tracksChosen)) {
        showError(tr("Convert cannot start: %1").arg(tools_.problem));
        return;
    }
    convert_->setEnabled(false);
    stop_->setEnabled(true);
    // The tabs of the run before give way to this run's.
    if (toolOutputWindow_)
        toolOutputWindow_->beginRun();
    // A run that does not begin has said why; the buttons switch back as
    // after any run.
    if (!conversion_->begin()) {
        QMetaObject::invokeMethod(this, &ClientWindow::runFinished, Qt::QueuedConnection);
        return;
    }
    // With "Show tool windows" the Tool output window opens as the run starts.
    if (const tools::Mp3Page *mp3 = mp3Page(); mp3 && mp3->showToolWindows())
        openToolOutput();
}

void ClientWindow::openToolOutput()
{
    if (toolOutputWindow_)
        toolOutputWindow_->open(this);
}

void ClientWindow::stop()
{
    conversion_->stop();
}

void ClientWindow::cancel()
{
    if (jobs_)
        jobs_->cancel();
}

void ClientWindow::runFinished()
{
    if (closed_)
        return;
    convert_->setEnabled(true);
    stop_->setEnabled(false);
}

// Convert and Refresh begin with an empty error line (the numbering goes
// on): what it shows then is this job's.
void ClientWindow::clearErrorsBefore()
{
    if (startupError_)
        return;
    errorLine_->setMessage(QString());
}

void ClientWindow::closeWindow()
{
    if (closed_)
        return;
    closed_ = true;
    // A lookup waiting for the close-match dialog lets it go (the dialog
    // closes first); the process ends without waiting for the job.
    if (jobs_)
        jobs_->cancel();
    // A conversion leaves nothing half made: its programs are stopped and
    // waited for, for a bounded time, and what they were making is removed
    // with the run's temporary folder. The run's last edits of the lists
    // (a file done meanwhile) come before the pages save them.
    convert_->setEnabled(false);
    stop_->setEnabled(false);
    conversion_->endForClose();
    // Closed before the pages after the CD page were built: they are built
    // now, so that each reads and saves its settings as every close does (an
    // earlier version's profile is written typed).
    buildPages(kPageCount);
    for (auto dialog = dialogs_.rbegin(); dialog != dialogs_.rend(); ++dialog) {
        if (Page *page = *dialog ? (*dialog)->page() : nullptr)
            page->save();
    }
    emit closed();
}

// Tab, Back-tab, Left and Right move among the buttons as Qt does for any
// button; Up and Down, which a button leaves alone, move the same way.
// Keys that a page passes on are not the buttons' business.
void ClientWindow::keyPressEvent(QKeyEvent *event)
{
    QWidget *focus = focusWidget();
    const bool onButton = focus && (focus == convert_ || focus == stop_ || focus == cancel_);
    if (onButton && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        focusNextPrevChild(event->key() == Qt::Key_Down);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The notebook takes everything above the strip; in the strip, Convert, Stop
// and Cancel, then the status line (with the run's bar at its end) above the
// error line, both taking the width the buttons leave.
void ClientWindow::layOut()
{
    auto *lines = new QGridLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setHorizontalSpacing(5);
    lines->setVerticalSpacing(0);
    lines->addWidget(statusLine_, 0, 0);
    lines->addWidget(progressBar_, 0, 1, Qt::AlignVCenter);
    lines->addWidget(errorLine_, 1, 0, 1, 2);
    lines->setColumnStretch(0, 1);
    // The status line keeps some room beside the bar.
    lines->setColumnMinimumWidth(0, fontMetrics().averageCharWidth() * 12);

    strip_ = new QHBoxLayout;
    strip_->setContentsMargins(5, 0, 5, 0);
    strip_->setSpacing(5);
    strip_->addWidget(convert_, 0, Qt::AlignBottom);
    strip_->addSpacing(5);
    strip_->addWidget(stop_, 0, Qt::AlignBottom);
    strip_->addWidget(cancel_, 0, Qt::AlignBottom);
    strip_->addLayout(lines, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(notebook_, 1);
    layout->addLayout(strip_);
}

int ClientWindow::buttonBarHeight() const
{
    return strip_ ? strip_->geometry().height() : 0;
}

// The bar is as wide as its widest text so far: the whole of it shows.
void ClientWindow::fitProgressText(const QString &text)
{
    const QFontMetrics metrics = progressBar_->fontMetrics();
    QStyleOptionProgressBar option;
    option.initFrom(progressBar_);
    option.text = text;
    option.textVisible = true;
    const QSize contents(metrics.horizontalAdvance(text) + 2 * metrics.averageCharWidth(), metrics.height());
    const int width =
        progressBar_->style()->sizeFromContents(QStyle::CT_ProgressBar, &option, contents, progressBar_).width();
    if (width > progressBar_->minimumWidth())
        progressBar_->setFixedWidth(width);
}

// The width that shows every column of the CD page's track list: the page's
// own wish, widened by what the list's columns need beyond the list's wish.
int ClientWindow::trackListWidth() const
{
    PageDialog *dialog = dialogs_[CdPage];
    if (!dialog)
        return 0;
    int extra = 0;
    for (const QHeaderView *header : dialog->findChildren<QHeaderView *>()) {
        if (header->orientation() != Qt::Horizontal || header->isHidden())
            continue;
        const auto *view = qobject_cast<const QAbstractScrollArea *>(header->parentWidget());
        if (!view || view->isHidden())
            continue;
        const int chrome = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        extra += std::max(0, header->length() + chrome - view->sizeHint().width());
    }
    return dialog->sizeHint().width() + extra;
}

void ClientWindow::showProgress(const ProgressTally &tally, std::int64_t nowMs)
{
    const QString text = tally.text(nowMs);
    fitProgressText(text);
    progressBar_->setValue(tally.permille());
    progressBar_->setFormat(text);
    progressBar_->setToolTip(text);
    if (progressBar_->isHidden()) {
        progressBar_->show();
        updateGeometry();
    }
}
