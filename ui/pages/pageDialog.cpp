#include "ui/pages/pageDialog.h"

#include "core/controlId.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

PageDialog::PageDialog(int dialogId, QWidget *parent) : QWidget(parent), dialogId_(dialogId)
{
    setControlId(this, dialogId);
}

PageDialog::~PageDialog()
{
    if (loop_)
        loop_->exit(0);
}

void PageDialog::setProcedure(std::unique_ptr<PageProcedure> procedure)
{
    procedure_ = std::move(procedure);
}

void PageDialog::initDialog()
{
    if (procedure_)
        procedure_->initDialog(*this);
}

void PageDialog::closePage()
{
    if (procedure_)
        procedure_->closePage(*this);
}

void PageDialog::command(int id)
{
    if (procedure_)
        procedure_->command(*this, id);
    // What the default dialog procedure does with OK and Cancel.
    if (isRunningModal() && (id == DID_OK || id == DID_CANCEL))
        dismiss(id);
}

int PageDialog::exec()
{
    if (isRunningModal())
        return 0;
    setWindowModality(Qt::ApplicationModal);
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

void PageDialog::control(int id, int code, void *payload)
{
    if (procedure_)
        procedure_->control(*this, id, code, payload);
}

bool PageDialog::event(QEvent *event)
{
    if (const ProgramEvent *message = ProgramEvent::from(event)) {
        if (message->message() == msg::WM_COMMAND) {
            command(int(message->mp1() & 0xFFFF));
            return true;
        }
        if (procedure_ && procedure_->programMessage(*this, *message))
            return true;
    }
    return QWidget::event(event);
}

void PageDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (procedure_)
        procedure_->shown(*this);
}

void PageDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape dismisses a dialog of its own; a notebook page swallows it.
        if (windowType() == Qt::Dialog)
            command(DID_CANCEL);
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
        command(DID_CANCEL);
        return;
    }
    QWidget::closeEvent(event);
}
