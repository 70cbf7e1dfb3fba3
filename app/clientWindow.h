#pragma once

#include "tools/launcher.h"
#include "tools/toolLists.h"

#include <QFont>
#include <QWidget>
#include <functional>
#include <memory>

class ConversionControl;
class Notebook;
class MessageLine;
class PageDialog;
class QToolButton;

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
// with Convert, Stop and Cancel and the status and error lines.
class ClientWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientWindow)

public:
    using DialogFactory = std::function<PageDialog *(int dialogId, QWidget *parent)>;

    explicit ClientWindow(QWidget *parent = nullptr);
    ~ClientWindow() override;

    // Reads the tool lists, builds the notebook and its pages (by default
    // with loadPageDialog: the dialogs with their behaviour), running each
    // page's initialisation in table order, the buttons and the message
    // lines, and publishes the window in clientWindow. False when the
    // notebook or a page cannot be set up; the window is then unusable.
    bool create(const DialogFactory &factory = {});

    // The buttons: 50 Convert, 51 Stop, 52 Cancel.
    void command(int id);
    // WM_CLOSE: closes the pages in the order About, MP3, WAV, CDDB, CD (each
    // saves its settings), then ends the main loop. Runs once.
    void closeWindow();

    Notebook *notebook() const { return notebook_; }
    // The session's launcher, tool lists and conversion run.
    Launcher &launcher() { return launcher_; }
    const ToolLists &toolLists() const { return tools_; }
    ConversionControl &conversion() { return *conversion_; }
    int buttonBarHeight() const { return buttonBarHeight_; }
    // The default window size, 350 x 229 dialog units.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The pages are closed: the main loop is to end (WM_QUIT).
    void closed();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layoutChildren();
    // The run has ended: Convert can be pressed again.
    void runFinished();

    ToolLists tools_;
    Launcher launcher_;
    std::unique_ptr<ConversionControl> conversion_;

    Notebook *notebook_ = nullptr;
    QToolButton *convert_ = nullptr;
    QToolButton *stop_ = nullptr;
    QToolButton *cancel_ = nullptr;
    MessageLine *statusLine_ = nullptr;
    MessageLine *errorLine_ = nullptr;
    int buttonBarHeight_ = 0;
    int linesX_ = 0;
    bool closed_ = false;
};
