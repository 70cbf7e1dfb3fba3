#include "app/frameWindow.h"

#include "app/clientWindow.h"
#include "resources/icons.h"

#include <QCloseEvent>
#include <QVBoxLayout>

// Title bar, system menu (with its close item), sizing border and a
// minimise button; no maximise button. The window can still come back
// maximised from the profile.
FrameWindow::FrameWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      client_(new ClientWindow(this))
{
    setWindowTitle(QStringLiteral("QUENDRIL"));
    setWindowIcon(resourceIcon(1));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(client_);
}

FrameWindow::~FrameWindow() = default;

void FrameWindow::closeEvent(QCloseEvent *event)
{
    client_->closeWindow();
    event->accept();
}
