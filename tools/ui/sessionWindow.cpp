#include "tools/ui/sessionWindow.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace tools::ui {

SessionWindow::SessionWindow(const QString &title, std::function<void()> closedByUser)
    : closedByUser_(std::move(closedByUser))
{
    setObjectName(QStringLiteral("sessionWindow"));
    setWindowTitle(title);
    // A program still running must not keep the application alive once the
    // main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setMaximumBlockCount(kMaxLines);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    resize(640, 360);
}

SessionWindow::~SessionWindow() = default;

void SessionWindow::addLine(const QString &line, bool open)
{
    QScrollBar *bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    if (lastLineOpen_) {
        // The program redraws its line (a progress meter): replace the last
        // block's text instead of adding one.
        QTextCursor cursor(document()->lastBlock());
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(line);
    } else {
        appendPlainText(line);
    }
    lastLineOpen_ = open;
    if (atEnd)
        bar->setValue(bar->maximum());
}

void SessionWindow::setSessionTitle(const QString &title)
{
    setWindowTitle(title);
}

void SessionWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (closedByUser_)
        closedByUser_();
}

namespace {

class SessionWindowFactory final : public SessionViewFactory {
public:
    std::unique_ptr<SessionView> openSession(const QString &title, std::function<void()> closedByUser) override
    {
        auto window = std::make_unique<SessionWindow>(title, std::move(closedByUser));
        window->show();
        window->activateWindow();
        return window;
    }
};

} // namespace

void installSessionWindows()
{
    setSessionViewFactory(std::make_unique<SessionWindowFactory>());
}

} // namespace tools::ui
