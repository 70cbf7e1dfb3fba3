#pragma once

#include "tools/launcher.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTabBar;

namespace tools::ui {

// What one program printed, kept as text: at most kMaxLines lines, each cut
// to kMaxLineLength characters; an open line (a progress meter redrawn after
// a carriage return) is replaced by the line that follows it.
class SessionText {
public:
    static constexpr int kMaxLines = 10000;
    static constexpr qsizetype kMaxLineLength = 64 * 1024;

    void add(const QString &line, bool open);
    const std::deque<QString> &lines() const { return lines_; }
    bool lastOpen() const { return lastOpen_; }
    QString joined() const;

private:
    std::deque<QString> lines_;
    bool lastOpen_ = false;
};

// The one "Tool output" window: a tab for each program of the run, the
// running ones first, then the finished ones of this run, each titled with
// the program's command line (executable, blank, parameters). Only the tab
// shown is drawn, in batches; the others keep their output as text. Closing
// a running program's tab terminates the program; closing a finished one
// drops it. The window never takes the keyboard: it is shown without being
// activated, beside the main window where the screen leaves room. Its
// widgets are made when it is first shown or asked for.
class ToolOutputWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolOutputWindow)

public:
    // Output is drawn at most this often (ms): a chatty program must not
    // wait for the window line by line.
    static constexpr int kDrawInterval = 50;
    // Finished tabs kept; the oldest goes first.
    static constexpr int kMaxFinished = 64;

    ToolOutputWindow();
    ~ToolOutputWindow() override;

    // A program starting: its tab, last of the running ones. Returns its key.
    int addSession(const QString &title, std::function<void()> closedByUser);
    void addLine(int key, const QString &line, bool open);
    void setSessionTitle(int key, const QString &title);
    // The program has ended: its tab joins the finished ones, after them.
    void sessionEnded(int key);
    // A new run: the finished tabs of the run before go.
    void beginRun();

    // Shows the window without activating it, placed beside main (or below
    // or above it) where the screen leaves room. Already shown: left as it is.
    void open(const QWidget *main = nullptr);

    // The tabs, brought up to date first (hidden, the window keeps only
    // their order).
    QTabBar *tabBar() const;
    QPlainTextEdit *output() const;
    int sessionCount() const { return int(sessions_.size()); }
    int runningCount() const;
    // The tab's key and whether its program still runs.
    int keyAt(int tab) const;
    bool isRunning(int key) const;
    // The whole text kept for a tab, drawn or not.
    QString sessionText(int key) const;
    // Draws the shown tab's waiting lines now.
    void drawPending();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Session {
        QString title;
        SessionText text;
        std::function<void()> closedByUser;
        bool running = true;
    };

    // The tab bar and the text view, made the first time they are needed:
    // most runs never show the window, and a text view in a fixed font costs
    // a few milliseconds at start-up.
    void build() const;
    int tabOf(int key) const;
    // Whether a change goes to the tab bar now (the window is shown); if
    // not, the tab bar is marked to be built anew.
    bool followTabs();
    void syncTabs() const;
    void closeTab(int tab);
    void removeTab(int tab);
    // The tab shown changed, or the window was shown or hidden.
    void showSession();
    void place(const QWidget *main);

    std::map<int, Session> sessions_;
    std::vector<int> order_; // the sessions' keys in tab order
    mutable bool tabsStale_ = false; // the tab bar does not show order_ yet
    int nextKey_ = 1;
    int shown_ = 0; // the key of the session drawn, 0 while hidden
    mutable QTabBar *tabs_ = nullptr;
    mutable QPlainTextEdit *output_ = nullptr;
    bool lastLineOpen_ = false; // the last line drawn is open
    QStringList pending_;       // lines of the shown session not drawn yet
    bool pendingOpen_ = false;  // the last of them is open
    bool replaceDrawn_ = false; // the first of them replaces the last line drawn
    QTimer draw_;
};

// Makes the launcher give every program it starts a tab of a new Tool
// output window, which the launcher then owns. Call once for a launcher,
// after the application object exists.
ToolOutputWindow *installSessionWindows(Launcher &launcher);

} // namespace tools::ui
