#pragma once

#include "tools/launcher.h"

#include <QPlainTextEdit>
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

    SessionWindow();
    ~SessionWindow() override;
    Q_DISABLE_COPY_MOVE(SessionWindow)

    // Shows and activates the window for a program starting.
    void open(const QString &title, std::function<void()> closedByUser);
    // Hides the window and forgets the program.
    void finish();

    void addLine(const QString &line, bool open) override;
    void setSessionTitle(const QString &title) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<void()> closedByUser_;
    bool lastLineOpen_ = false;
};

// Makes the launcher open a SessionWindow for every program it starts. Call
// once at start-up, after the application object exists.
void installSessionWindows(Launcher &launcher);

} // namespace tools::ui
