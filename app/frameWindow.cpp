#include "app/frameWindow.h"

#include "app/accessibility.h"
#include "app/clientWindow.h"
#include "ui/dialogs/icons.h"

#include <QCloseEvent>
#include <QVBoxLayout>

// Qt's usual frame, maximise button included: without it, window managers
// that honour the hint refuse to maximise the window at all, and a window
// closed maximised comes back maximised.
FrameWindow::FrameWindow(QWidget *parent) : QWidget(parent), client_(new ClientWindow(this))
{
    installAccessibility();
    setWindowTitle(QStringLiteral("QUENDRIL"));
    setWindowIcon(resourceIcon(1));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(client_);
    // The client window covers the frame and fills its background: the
    // frame's own would be painted over at once.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

FrameWindow::~FrameWindow() = default;

void FrameWindow::closeEvent(QCloseEvent *event)
{
    client_->closeWindow();
    event->accept();
}
