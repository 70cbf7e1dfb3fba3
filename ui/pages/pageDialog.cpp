#include "ui/pages/pageDialog.h"

#include "ui/pages/controlId.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

Page::Page(PageDialog &dialog) : QObject(&dialog), dialog_(dialog)
{
    dialog.page_ = this;
}

Page::~Page()
{
    if (dialog_.page_ == this)
        dialog_.page_ = nullptr;
}

PageDialog::PageDialog(int dialogId, QWidget *parent) : QWidget(parent), dialogId_(dialogId)
{
    setControlId(this, dialogId);
}

PageDialog::~PageDialog()
{
    if (loop_)
        loop_->exit(0);
    // The page goes first, while its controls still stand.
    delete page_;
}

int PageDialog::exec()
{
    if (isRunningModal())
        return 0;
    // The dialog waits for its answer in a loop of its own but blocks no
    // other window: the main window can always be closed (which answers the
    // dialog first), and the jobs that would ask again wait by themselves.
    setWindowModality(Qt::NonModal);
    result_ = 0;
    QEventLoop loop;
    loop_ = &loop;
    QPointer<PageDialog> self(this);
    show();
    raise();
    activateWindow();
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return 0;
    loop_ = nullptr;
    hide();
    return result_;
}

void PageDialog::dismiss(int result)
{
    result_ = result;
    if (loop_)
        loop_->exit(result);
    else
        hide();
}

void PageDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape dismisses a dialog of its own; a notebook page swallows it.
        if (windowType() == Qt::Dialog && isRunningModal())
            dismiss(DID_CANCEL);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A plain widget has no default button of its own, as QDialog has.
        for (QPushButton *button : findChildren<QPushButton *>()) {
            if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                button->click();
                event->accept();
                return;
            }
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void PageDialog::closeEvent(QCloseEvent *event)
{
    if (isRunningModal()) {
        event->ignore();
        dismiss(DID_CANCEL);
        return;
    }
    QWidget::closeEvent(event);
}
