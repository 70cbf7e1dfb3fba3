/*
 * Wraps a message number and two integers in a Qt event and posts it to a receiver.
 */
#include "core/messages.h"

#include <QCoreApplication>

const ProgramEvent *ProgramEvent::from(const QEvent *event)
{
    if (!event)
        return nullptr;
    const int type = int(event->type());
    const bool ours = type >= QEvent::User && type < QEvent::User + 0x100;
    return ours ? dynamic_cast<const ProgramEvent *>(event) : nullptr;
}

void postProgramMessage(QObject *receiver, int message, std::intptr_t mp1, std::intptr_t mp2)
{
    // The event queue owns the posted event and deletes it, so none is allocated without a
    // receiver.
    if (receiver)
        QCoreApplication::postEvent(receiver, new ProgramEvent(message, mp1, mp2));
}

void postCommand(QObject *receiver, int commandId)
{
    postProgramMessage(receiver, msg::WM_COMMAND, commandId, 0);
}
