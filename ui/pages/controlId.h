#pragma once

#include <QObject>

class QAction;
class QMenu;

// Every control of the program's windows, and every menu item, carries its id
// as the dynamic property "controlId" and, unless it has one, as its object
// name; this is the one way to set and find it.
void setControlId(QObject *control, int id);
int controlId(const QObject *control); // 0 when it has none

// The first descendant of window (breadth first) with the id, or nullptr.
// For tests and tools that meet a window from outside; the pages hold their
// controls by name (ui/dialogs/pageControls.h) and look none up.
QObject *findControlObject(const QObject *window, int id);

template <typename T> T *findControl(const QObject *window, int id)
{
    return qobject_cast<T *>(findControlObject(window, id));
}

// The action of a menu item, also inside submenus, or nullptr.
QAction *findMenuItem(const QMenu *menu, int itemId);

// Sets the check mark of an item (706 Mini icons); an item that is not in
// the menu changes nothing.
void setMenuItemChecked(const QMenu *menu, int itemId, bool checked);
