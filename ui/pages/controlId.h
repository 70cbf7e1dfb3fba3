#pragma once

#include <QObject>

// Every control of the program's windows carries its design id as the dynamic
// property "controlId"; this is the one way to set and find it.
void setControlId(QObject *control, int id);
int controlId(const QObject *control); // 0 when it has none

// The first descendant of window (breadth first) with the id, or nullptr.
QObject *findControlObject(const QObject *window, int id);

template <typename T> T *findControl(const QObject *window, int id)
{
    return qobject_cast<T *>(findControlObject(window, id));
}
