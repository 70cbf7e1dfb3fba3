/*
 * Shows the console output of running tools in one window with a tab for each program. The text of
 * each session is stored under an integer key whether or not it is on screen, and order_ lists the
 * keys in tab order, running programs before finished ones. The tab bar and text view are built on
 * first use and follow that data only while the window is visible. Lines for the session on screen
 * are also queued and drawn in batches by a timer. The launcher reaches the window through a
 * factory, and destroying a session's view is what marks its program as ended.
 */
#include "tools/ui/sessionWindow.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace tools::ui {

// Adds a line, or replaces the last one if that was open. Adding "10%" open, "20%" open and "done"
// closed leaves just "done", and the next line goes below it.
void SessionText::add(const QString &line, bool open)
{
    const QString kept = line.size() > kMaxLineLength ? line.left(kMaxLineLength) : line;
    if (lastOpen_ && !lines_.empty())
        lines_.back() = kept;
    else
        lines_.push_back(kept);
    // One line is added at a time, so dropping a single one from the front keeps the limit.
    if (lines_.size() > std::size_t(kMaxLines))
        lines_.pop_front();
    lastOpen_ = open;
}

QString SessionText::joined() const
{
    qsizetype length = 0;
    for (const QString &line : lines_)
        length += line.size() + 1;
    QString text;
    text.reserve(length);
    for (const QString &line : lines_) {
        // The address is compared as well, because the text is still empty after an empty first
        // line: "" and "a" must give a newline and then "a".
        if (!text.isEmpty() || &line != &lines_.front())
            text += QLatin1Char('\n');
        text += line;
    }
    return text;
}

ToolOutputWindow::ToolOutputWindow()
{
    setObjectName(QStringLiteral("toolOutput"));
    setWindowTitle(tr("Tool output"));
    // Programs still running must not keep the application alive once the
    // main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Opening must not take the keyboard from the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(640, 360);

    // addLine starts the timer only when it is idle, so a steady stream of lines is drawn once per
    // interval instead of pushing the drawing back with each line.
    draw_.setSingleShot(true);
    draw_.setInterval(kDrawInterval);
    connect(&draw_, &QTimer::timeout, this, &ToolOutputWindow::drawPending);
}

// Creates the tab bar and text view once, at the first showing or when a getter asks for them. It
// is const for the sake of those getters; the cast supplies the parent and signal receiver, which
// cannot be const.
void ToolOutputWindow::build() const
{
    if (tabs_)
        return;
    auto *self = const_cast<ToolOutputWindow *>(this);
    tabs_ = new QTabBar(self);
    output_ = new QPlainTextEdit(self);
    tabs_->setTabsClosable(true);
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->setElideMode(Qt::ElideMiddle);
    tabs_->setDocumentMode(true);

    output_->setReadOnly(true);
    output_->setUndoRedoEnabled(false);
    output_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The same limit as the stored text, so the view and the store drop old lines alike.
    output_->setMaximumBlockCount(SessionText::kMaxLines);
    output_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *layout = new QVBoxLayout(self);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabs_);
    layout->addWidget(output_, 1);

    connect(tabs_, &QTabBar::currentChanged, self, &ToolOutputWindow::showSession);
    connect(tabs_, &QTabBar::tabCloseRequested, self, &ToolOutputWindow::closeTab);
    // The sessions so far.
    tabsStale_ = true;
}

void ToolOutputWindow::setVisible(bool visible)
{
    // The widgets must exist before the show event, whose handler fills them from the sessions.
    if (visible)
        build();
    QWidget::setVisible(visible);
}

QPlainTextEdit *ToolOutputWindow::output() const
{
    build();
    return output_;
}

ToolOutputWindow::~ToolOutputWindow() = default;

int ToolOutputWindow::addSession(const QString &title, std::function<void()> closedByUser)
{
    const int key = nextKey_++;
    sessions_[key] = Session{title, {}, std::move(closedByUser), true};
    // The new session is already counted, so this is the place just after the other running ones:
    // with 2 running and 3 finished before, the count is now 3 and the tab goes in at index 2.
    const int tab = runningCount() - 1;
    // Changed before the tab bar, because inserting a tab can emit currentChanged at once, and
    // showSession then looks up its key in order_.
    order_.insert(order_.begin() + tab, key);
    if (followTabs()) {
        tabs_->insertTab(tab, title);
        tabs_->setTabData(tab, key);
        tabs_->setTabToolTip(tab, title);
    }
    return key;
}

QTabBar *ToolOutputWindow::tabBar() const
{
    build();
    syncTabs();
    return tabs_;
}

// Every change to a QTabBar lays out all its tabs, measuring each title: a
// run of many short programs would pay that three times a program. So the
// tabs follow the sessions only while the window is shown; hidden, only the
// order is kept, and the tab bar is built anew once it is shown or asked for.
bool ToolOutputWindow::followTabs()
{
    if (!isVisible()) {
        tabsStale_ = true;
        return false;
    }
    syncTabs();
    return true;
}

void ToolOutputWindow::syncTabs() const
{
    if (!tabsStale_ || !tabs_)
        return;
    tabsStale_ = false;
    // The tab shown before stays shown where it is still there, else the one
    // now at its place.
    const int current = tabs_->currentIndex();
    // The key is read from the tab itself: order_ may have changed while the window was hidden, so
    // the old index no longer has to match it.
    const int currentKey = current >= 0 ? tabs_->tabData(current).toInt() : 0;
    // Otherwise removing and adding tabs would run showSession on half-built states; showEvent
    // calls it once the tabs are complete.
    const QSignalBlocker blocker(tabs_);
    while (tabs_->count() > 0)
        tabs_->removeTab(tabs_->count() - 1);
    // The fallback when the earlier session is gone: index 4 with 3 sessions left becomes 2, and
    // with no sessions it becomes -1, which selects nothing.
    int select = std::min(std::max(current, 0), int(order_.size()) - 1);
    for (std::size_t tab = 0; tab < order_.size(); ++tab) {
        const int key = order_[tab];
        const QString &title = sessions_.at(key).title;
        tabs_->addTab(title);
        tabs_->setTabData(int(tab), key);
        tabs_->setTabToolTip(int(tab), title);
        if (key == currentKey)
            select = int(tab);
    }
    if (select >= 0)
        tabs_->setCurrentIndex(select);
}

int ToolOutputWindow::runningCount() const
{
    // As running sessions come first in order_, this count is also the index of the first finished
    // tab.
    return int(std::count_if(sessions_.begin(), sessions_.end(),
                             [](const auto &session) { return session.second.running; }));
}

int ToolOutputWindow::keyAt(int tab) const
{
    // 0 stands for no session.
    return tab >= 0 && std::size_t(tab) < order_.size() ? order_[std::size_t(tab)] : 0;
}

int ToolOutputWindow::tabOf(int key) const
{
    const auto found = std::find(order_.begin(), order_.end(), key);
    return found == order_.end() ? -1 : int(found - order_.begin());
}

bool ToolOutputWindow::isRunning(int key) const
{
    const auto found = sessions_.find(key);
    return found != sessions_.end() && found->second.running;
}

QString ToolOutputWindow::sessionText(int key) const
{
    const auto found = sessions_.find(key);
    return found == sessions_.end() ? QString() : found->second.text.joined();
}

void ToolOutputWindow::addLine(int key, const QString &line, bool open)
{
    const auto found = sessions_.find(key);
    // The user may have closed the tab while the program goes on printing; such lines are dropped.
    if (found == sessions_.end())
        return;
    // Stored even when another tab is on screen or the window is hidden; showSession draws it from
    // there later.
    found->second.text.add(line, open);
    if (key != shown_)
        return;
    // Taken from the store, where it has already been cut to the longest length allowed.
    const QString &kept = found->second.text.lines().back();
    if (!pending_.isEmpty() && pendingOpen_) {
        // The program redraws its line (a progress meter): only the last
        // state of it is drawn.
        pending_.back() = kept;
    } else {
        // The first queued line continues an open one already in the view, so it has to overwrite
        // it: with "10%" drawn and open, a following "20%" takes its place.
        if (pending_.isEmpty() && lastLineOpen_)
            replaceDrawn_ = true;
        pending_.append(kept);
        if (pending_.size() > SessionText::kMaxLines) {
            // The view keeps no more lines than that anyway.
            pending_.removeFirst();
            // The line just dropped was the one meant to overwrite. The full queue pushes
            // everything drawn before out of the view, so nothing is left to replace.
            replaceDrawn_ = false;
        }
    }
    pendingOpen_ = open;
    if (!draw_.isActive())
        draw_.start();
}

void ToolOutputWindow::drawPending()
{
    draw_.stop();
    // Past this point output_ exists: lines are queued only for the session on screen, and there
    // is one only after the widgets were built.
    if (pending_.isEmpty())
        return;
    QScrollBar *bar = output_->verticalScrollBar();
    // Noted before the text grows, so the view follows new output only if it was at the end, and a
    // user who scrolled up stays there.
    const bool atEnd = bar->value() == bar->maximum();
    qsizetype first = 0;
    if (replaceDrawn_) {
        // Replace the open line drawn last instead of adding one.
        QTextCursor cursor(output_->document()->lastBlock());
        // Selects the whole last line, so that the insertion below replaces it.
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(pending_.front());
        first = 1;
    }
    if (first < pending_.size())
        output_->appendPlainText(pending_.mid(first).join(QLatin1Char('\n')));
    // Carried over to the next batch, whose first line must then overwrite the last one drawn
    // here.
    lastLineOpen_ = pendingOpen_;
    pending_.clear();
    replaceDrawn_ = false;
    if (atEnd)
        bar->setValue(bar->maximum());
}

void ToolOutputWindow::setSessionTitle(int key, const QString &title)
{
    const auto found = sessions_.find(key);
    if (found == sessions_.end())
        return;
    // The output before the title shows with it.
    if (key == shown_)
        drawPending();
    found->second.title = title;
    // While the window is hidden the tab bar is left alone; syncTabs later takes the title from
    // the session.
    if (const int tab = tabOf(key); tab >= 0 && followTabs()) {
        tabs_->setTabText(tab, title);
        tabs_->setTabToolTip(tab, title);
    }
}

// Moves the session from the running group to the end of the finished ones: running A and B with
// finished X become B, X, A when A ends. The oldest finished tab thus stands right after the
// running ones, and that is the one removed while there are more than kMaxFinished.
void ToolOutputWindow::sessionEnded(int key)
{
    const auto found = sessions_.find(key);
    if (found == sessions_.end() || !found->second.running)
        return;
    found->second.running = false;
    // Releases whatever the callback holds, and closing the tab later cannot act on a program that
    // has ended.
    found->second.closedByUser = nullptr;
    if (const int tab = tabOf(key); tab >= 0) {
        order_.erase(order_.begin() + tab);
        order_.push_back(key);
        if (followTabs())
            tabs_->moveTab(tab, tabs_->count() - 1);
    }
    // The oldest finished tabs give way to the new ones.
    for (int finished = int(order_.size()) - runningCount(); finished > kMaxFinished; --finished)
        removeTab(runningCount());
}

void ToolOutputWindow::beginRun()
{
    // Goes from the last tab to the first, so a removal does not shift the indexes still to be
    // visited.
    for (int tab = int(order_.size()) - 1; tab >= 0; --tab) {
        if (!isRunning(keyAt(tab)))
            removeTab(tab);
    }
}

// A running program's tab goes at once and the program is terminated; a
// finished one just goes.
void ToolOutputWindow::closeTab(int tab)
{
    const int key = keyAt(tab);
    const auto found = sessions_.find(key);
    if (found == sessions_.end())
        return;
    // Copied out first, because removeTab erases the session that holds it. It is called last, so
    // lines or an end reported in response find no session and are ignored.
    const std::function<void()> closed = found->second.running ? found->second.closedByUser : nullptr;
    removeTab(tab);
    if (closed)
        closed();
}

void ToolOutputWindow::removeTab(int tab)
{
    if (tab < 0 || std::size_t(tab) >= order_.size())
        return;
    // The session goes before its entry in order_, since keyAt needs that entry to find the key.
    sessions_.erase(keyAt(tab));
    order_.erase(order_.begin() + tab);
    if (followTabs())
        tabs_->removeTab(tab);
    // The same index may now stand for another session. showSession compares keys, so calling it
    // when nothing changed has no effect.
    showSession();
}

// Brings the view in line with the current tab. A hidden window counts as showing key 0, so lines
// arriving meanwhile go only to the store.
void ToolOutputWindow::showSession()
{
    const int key = isVisible() && tabs_ ? keyAt(tabs_->currentIndex()) : 0;
    if (key == shown_)
        return;
    shown_ = key;
    draw_.stop();
    // The queued lines are already part of the stored text, and drawing them as well would show
    // them twice.
    pending_.clear();
    pendingOpen_ = false;
    replaceDrawn_ = false;
    const auto found = sessions_.find(key);
    if (found == sessions_.end()) {
        output_->clear();
        lastLineOpen_ = false;
        return;
    }
    output_->setPlainText(found->second.text.joined());
    // If the stored text ends in an open line, the next line has to replace it in the view too.
    lastLineOpen_ = found->second.text.lastOpen();
    output_->verticalScrollBar()->setValue(output_->verticalScrollBar()->maximum());
}

void ToolOutputWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The tabs come first, because showSession reads the current one, and syncTabs rebuilds them
    // with their signals blocked.
    syncTabs();
    showSession();
}

void ToolOutputWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Once the window no longer counts as visible this empties the view, and the next showing
    // fills it again from the store.
    showSession();
}

void ToolOutputWindow::open(const QWidget *main)
{
    if (isVisible() && !isMinimized())
        return;
    // Opening from hidden chooses a position anew, whereas a visible but minimized window returns
    // to where it was.
    if (!isVisible())
        place(main);
    if (isMinimized())
        showNormal();
    else
        show();
}

// Beside the main window, right or left, else below or above it, where the
// main window's screen has the most room; without room anywhere, at the
// screen's right edge (never activated, so the main window keeps the keys).
void ToolOutputWindow::place(const QWidget *main)
{
    if (!main)
        return;
    const QWidget *frame = main->window();
    const QScreen *screen = frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect mainRect = frame->frameGeometry();
    // The border and title bar a window manager adds to this window.
    const QSize decoration =
        (isVisible() || testAttribute(Qt::WA_WState_Created)) ? frameGeometry().size() - size() : QSize();
    const QSize wanted = QSize(640, 360);
    // The order right, left, below, above matters, as the code further down tells them apart by
    // index. On a screen 1920 wide, with the main window 1000 wide at x 100, the right room spans
    // 1100 to 1919 (820 wide) and the left one 0 to 99.
    const std::array<QRect, 4> rooms = {
        QRect(QPoint(mainRect.right() + 1, available.top()), available.bottomRight()),
        QRect(available.topLeft(), QPoint(mainRect.left() - 1, available.bottom())),
        QRect(QPoint(available.left(), mainRect.bottom() + 1), available.bottomRight()),
        QRect(available.topLeft(), QPoint(available.right(), mainRect.top() - 1)),
    };
    const QRect *best = nullptr;
    for (const QRect &room : rooms) {
        // A main window partly off the screen makes a room reach past the edge; only the part on
        // the screen counts.
        const QRect usable = room.intersected(available);
        // Leaves out rooms with less than 240 by 120 inside the window's frame.
        if (usable.width() < 240 + decoration.width() || usable.height() < 120 + decoration.height())
            continue;
        // Space beyond the wanted size earns nothing: without decoration, rooms 820 and 1500 wide
        // both count 640 by 360 if they are high enough. On a tie the earlier room stays, so right
        // wins over left.
        const auto area = [&](const QRect &r) {
            const QSize s = r.size().boundedTo(wanted + decoration);
            return qint64(s.width()) * s.height();
        };
        if (!best || area(usable) > area(best->intersected(available)))
            best = &room;
    }
    if (!best) {
        resize(wanted.boundedTo(available.size() - decoration));
        // The position is that of the frame, so the decoration is subtracted too: with the edge at
        // 1920, a width of 640 and a decoration of 2, x is 1278.
        move(available.right() + 1 - width() - decoration.width(), available.top());
        return;
    }
    const QRect room = best->intersected(available);
    // The room has to hold the frame, but resize takes the size without it, so the decoration is
    // added for the limit and taken off again.
    const QSize size = (wanted + decoration).boundedTo(room.size()) - decoration;
    resize(size);
    // Beside the main window, level with its top where the screen allows.
    QPoint at = room.topLeft();
    if (best == &rooms[0] || best == &rooms[1]) {
        // The upper limit cannot fall below the lower one, which clamp requires, because the size
        // was cut to the room above. In a room from 0 to 1079 with a height of 360 and no
        // decoration, a main window top of 900 gives 720.
        at.setY(std::clamp(mainRect.top(), room.top(), room.bottom() + 1 - size.height() - decoration.height()));
        // Aligned to the right end of the left room, so the window touches the main window and not
        // the far screen edge.
        if (best == &rooms[1])
            at.setX(room.right() + 1 - size.width() - decoration.width());
    } else {
        at.setX(std::clamp(mainRect.left(), room.left(), room.right() + 1 - size.width() - decoration.width()));
        // In the room above, the window sits at the bottom, next to the main window.
        if (best == &rooms[3])
            at.setY(room.bottom() + 1 - size.height() - decoration.height());
    }
    move(at);
}

namespace {

// One program's tab.
class ToolSession final : public SessionView {
public:
    ToolSession(ToolOutputWindow *window, int key) : window_(window), key_(key) {}
    // The view's destruction is the sign that the program is done; its tab stays as a finished
    // one.
    ~ToolSession() override
    {
        if (window_)
            window_->sessionEnded(key_);
    }
    ToolSession(const ToolSession &) = delete;
    ToolSession &operator=(const ToolSession &) = delete;

    void addLine(const QString &line, bool open) override
    {
        if (window_)
            window_->addLine(key_, line, open);
    }
    void setSessionTitle(const QString &title) override
    {
        if (window_)
            window_->setSessionTitle(key_, title);
    }

private:
    // Becomes null when the window is deleted first, which turns later calls into no-ops.
    QPointer<ToolOutputWindow> window_;
    int key_;
};

class ToolOutputFactory final : public SessionViewFactory {
public:
    ToolOutputFactory() : window_(new ToolOutputWindow) {}
    ~ToolOutputFactory() override
    {
        // Widgets can only go while the application still exists.
        if (QCoreApplication::instance())
            delete window_.data();
    }
    ToolOutputFactory(const ToolOutputFactory &) = delete;
    ToolOutputFactory &operator=(const ToolOutputFactory &) = delete;

    std::unique_ptr<SessionView> openSession(const QString &title, std::function<void()> closedByUser) override
    {
        // With the window gone there is nothing to show output in, so the caller gets no view.
        if (!window_)
            return nullptr;
        return std::make_unique<ToolSession>(window_, window_->addSession(title, std::move(closedByUser)));
    }

    ToolOutputWindow *window() const { return window_; }

private:
    QPointer<ToolOutputWindow> window_;
};

} // namespace

ToolOutputWindow *installSessionWindows(Launcher &launcher)
{
    auto factory = std::make_unique<ToolOutputFactory>();
    // Fetched before the factory is moved away. The factory deletes the window in its destructor,
    // so the pointer returned here does not own it.
    ToolOutputWindow *window = factory->window();
    launcher.setSessionViewFactory(std::move(factory));
    return window;
}

} // namespace tools::ui
