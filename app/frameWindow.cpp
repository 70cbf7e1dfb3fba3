#include "app/frameWindow.h"

#include "app/clientWindow.h"
#include "resources/icons.h"

#include <QCloseEvent>
#include <QVBoxLayout>

FrameWindow::FrameWindow(QWidget *parent) : QWidget(parent), client_(new ClientWindow(this))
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
