/*
 * Gives a dialog page its id and passes what happens to it on to an exchangeable procedure that it
 * owns. The calls do nothing until setProcedure has supplied one, and events then take QWidget's
 * usual path, except for WM_COMMAND and Escape, which are handled here either way.
 */
#include "resources/pageDialog.h"

#include "app/core/controlId.h"

#include <QKeyEvent>

PageDialog::PageDialog(int dialogId, QWidget *parent) : QWidget(parent), dialogId_(dialogId)
{
    setControlId(this, dialogId);
}

PageDialog::~PageDialog() = default;

// The procedure held before is destroyed here; the new one is not initialised until initDialog()
// is called.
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
            // The control id is the low 16 bits of mp1: 0x000100CD gives 0xCD, which is 205.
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
    // Escape would dismiss a dialog; a notebook page swallows it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
