#pragma once

#include "tools/launcher.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace tools::ui {

// The console window of one started program: titled with the executable, a
// blank and the parameters, showing the program's output as it comes.
// Closing it by hand terminates the program; the launcher closes it when the
// program ends.
class SessionWindow final : public QPlainTextEdit, public SessionView {
    Q_OBJECT

public:
    static constexpr int kMaxLines = 10000;
    // A line longer than this many characters is cut in the window.
    static constexpr qsizetype kMaxLineLength = 64 * 1024;
    // Output is drawn in batches, at most this often (ms): a chatty program
    // must not wait for the window line by line.
    static constexpr int kDrawInterval = 50;

    SessionWindow();
    ~SessionWindow() override;
    Q_DISABLE_COPY_MOVE(SessionWindow)

    // Shows the window, without taking the focus, for a program starting;
    // hidden, it still gathers the output for showToolOutput.
    void open(const QString &title, std::function<void()> closedByUser, bool shown = true);
    // True while a program uses the window.
    bool inUse() const { return bool(closedByUser_); }
    // Hides the window and forgets the program.
    void finish();

    // Takes the line into the next batch; the batch is drawn from the event
    // loop. An open line is replaced by the line after it.
    void addLine(const QString &line, bool open) override;
    void setSessionTitle(const QString &title) override;
    // Draws the waiting lines now.
    void drawPending();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<void()> closedByUser_;
    bool lastLineOpen_ = false; // the last line drawn is open
    QStringList pending_;       // lines not drawn yet, at most kMaxLines
    bool pendingOpen_ = false;  // the last of them is open
    bool replaceDrawn_ = false; // the first of them replaces the last line drawn
    QTimer draw_;
};

// Makes the launcher open a SessionWindow for every program it starts; shown
// tells at each start whether it is shown (by default it is). Call once at
// start-up, after the application object exists.
void installSessionWindows(Launcher &launcher, std::function<bool()> shown = {});

// Shows the windows of the programs running now, hidden or not.
void showToolOutput();

} // namespace tools::ui
