/*
 * Tags objects with a numeric id held in a dynamic property and finds them again by searching the
 * object tree or a menu's actions. The searches read the id through the same function, where 0
 * stands for no id, so an id to be looked up must be nonzero.
 */
#include "ui/pages/controlId.h"

#include <QAction>
#include <QMenu>
#include <QVariant>
#include <deque>

namespace {
constexpr const char *kProperty = "controlId";
}

void setControlId(QObject *control, int id)
{
    if (!control)
        return;
    control->setProperty(kProperty, id);
    // The id doubles as the object name, where tests and assistive
    // technology look for a control.
    if (control->objectName().isEmpty())
        control->setObjectName(QString::number(id));
}

int controlId(const QObject *control)
{
    return control ? control->property(kProperty).toInt() : 0;
}

QObject *findControlObject(const QObject *window, int id)
{
    if (!window)
        return nullptr;
    std::deque<const QObject *> queue(window->children().begin(), window->children().end());
    while (!queue.empty()) {
        const QObject *object = queue.front();
        queue.pop_front();
        if (controlId(object) == id)
            return const_cast<QObject *>(object);
        // Children join the back of the queue, so a match nearer the window wins over a deeper
        // one.
        queue.insert(queue.end(), object->children().begin(), object->children().end());
    }
    return nullptr;
}

QAction *findMenuItem(const QMenu *menu, int itemId)
{
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && controlId(action) == itemId)
            return action;
        // A submenu is searched before the items after it; an action without one passes null,
        // which ends the recursion.
        if (QAction *found = findMenuItem(action->menu(), itemId))
            return found;
    }
    return nullptr;
}

void setMenuItemChecked(const QMenu *menu, int itemId, bool checked)
{
    if (QAction *action = findMenuItem(menu, itemId)) {
        // Only a checkable action shows a check mark.
        action->setCheckable(true);
        action->setChecked(checked);
    }
}
