#include "tools/ui/sessionWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <vector>

namespace tools::ui {

SessionWindow::SessionWindow()
{
    setObjectName(QStringLiteral("sessionWindow"));
    // A program still running must not keep the application alive once the
    // main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setMaximumBlockCount(kMaxLines);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A program starting must not take the keyboard from the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(640, 360);
    draw_.setSingleShot(true);
    draw_.setInterval(kDrawInterval);
    connect(&draw_, &QTimer::timeout, this, &SessionWindow::drawPending);
}

SessionWindow::~SessionWindow() = default;

void SessionWindow::open(const QString &title, std::function<void()> closedByUser, bool shown)
{
    closedByUser_ = std::move(closedByUser);
    lastLineOpen_ = false;
    setWindowTitle(title);
    if (shown)
        show();
}

void SessionWindow::finish()
{
    closedByUser_ = nullptr;
    draw_.stop();
    pending_.clear();
    pendingOpen_ = false;
    replaceDrawn_ = false;
    lastLineOpen_ = false;
    hide();
    clear();
}

void SessionWindow::addLine(const QString &line, bool open)
{
    const QString shown = line.size() > kMaxLineLength ? line.left(kMaxLineLength) : line;
    if (!pending_.isEmpty() && pendingOpen_) {
        // The program redraws its line (a progress meter): only the last
        // state of it is drawn.
        pending_.back() = shown;
    } else {
        if (pending_.isEmpty() && lastLineOpen_)
            replaceDrawn_ = true;
        pending_.append(shown);
        if (pending_.size() > kMaxLines) {
            // The window keeps no more lines than that anyway.
            pending_.removeFirst();
            replaceDrawn_ = false;
        }
    }
    pendingOpen_ = open;
    if (!draw_.isActive())
        draw_.start();
}

void SessionWindow::drawPending()
{
    draw_.stop();
    if (pending_.isEmpty())
        return;
    QScrollBar *bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    qsizetype first = 0;
    if (replaceDrawn_) {
        // Replace the open line drawn last instead of adding one.
        QTextCursor cursor(document()->lastBlock());
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(pending_.front());
        first = 1;
    }
    if (first < pending_.size())
        appendPlainText(pending_.mid(first).join(QLatin1Char('\n')));
    lastLineOpen_ = pendingOpen_;
    pending_.clear();
    replaceDrawn_ = false;
    if (atEnd)
        bar->setValue(bar->maximum());
}

void SessionWindow::setSessionTitle(const QString &title)
{
    // The output before the title shows with it.
    drawPending();
    setWindowTitle(title);
}

void SessionWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (const std::function<void()> closed = closedByUser_)
        closed();
}

namespace {

// Windows of ended programs wait here for the next program: making a window
// costs more than starting a short program.
class WindowPool final {
public:
    static constexpr std::size_t kKept = 2;

    ~WindowPool()
    {
        // Widgets can only go while the application still exists.
        if (QCoreApplication::instance()) {
            for (const QPointer<SessionWindow> &window : idle_)
                delete window.data();
        }
    }

    SessionWindow *take()
    {
        while (!idle_.empty()) {
            QPointer<SessionWindow> window = idle_.back();
            idle_.pop_back();
            if (window)
                return window;
        }
        return new SessionWindow;
    }

    void give(SessionWindow *window)
    {
        window->finish();
        if (idle_.size() < kKept)
            idle_.emplace_back(window);
        else
            delete window;
    }

private:
    std::vector<QPointer<SessionWindow>> idle_;
};

// One program's use of a window.
class PooledSession final : public SessionView {
public:
    PooledSession(std::shared_ptr<WindowPool> pool, SessionWindow *window) : pool_(std::move(pool)), window_(window) {}
    ~PooledSession() override
    {
        if (window_)
            pool_->give(window_);
    }
    PooledSession(const PooledSession &) = delete;
    PooledSession &operator=(const PooledSession &) = delete;

    void addLine(const QString &line, bool open) override
    {
        if (window_)
            window_->addLine(line, open);
    }
    void setSessionTitle(const QString &title) override
    {
        if (window_)
            window_->setSessionTitle(title);
    }

private:
    std::shared_ptr<WindowPool> pool_;
    QPointer<SessionWindow> window_;
};

class SessionWindowFactory final : public SessionViewFactory {
public:
    explicit SessionWindowFactory(std::function<bool()> shown) : shown_(std::move(shown)) {}

    std::unique_ptr<SessionView> openSession(const QString &title, std::function<void()> closedByUser) override
    {
        SessionWindow *window = pool_->take();
        window->open(title, std::move(closedByUser), !shown_ || shown_());
        return std::make_unique<PooledSession>(pool_, window);
    }

private:
    std::function<bool()> shown_;
    std::shared_ptr<WindowPool> pool_ = std::make_shared<WindowPool>();
};

} // namespace

void installSessionWindows(Launcher &launcher, std::function<bool()> shown)
{
    launcher.setSessionViewFactory(std::make_unique<SessionWindowFactory>(std::move(shown)));
}

void showToolOutput()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<SessionWindow *>(widget); window && window->inUse())
            window->show();
    }
}

} // namespace tools::ui
