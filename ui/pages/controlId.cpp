#include "ui/pages/controlId.h"

#include <QVariant>
#include <deque>

namespace {
constexpr const char *kProperty = "controlId";
}

void setControlId(QObject *control, int id)
{
    if (control)
        control->setProperty(kProperty, id);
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
        queue.insert(queue.end(), object->children().begin(), object->children().end());
    }
    return nullptr;
}
