/*
 * Supplies Qt with accessible interfaces through one factory function. Qt passes accessibleFor an
 * object with its class name, then with its base class names until one matches. A frame gets the
 * window role, a combination box gets NamedComboBox, and nullptr leaves the object to Qt's
 * defaults.
 */
#include "app/accessibility.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace {

// A combination box whose name is its label's and whose value is its text.
class NamedComboBox final : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text type) const override
    {
        const QComboBox *box = static_cast<QComboBox *>(widget());
        switch (type) {
        case QAccessible::Name:
            // With no accessible name set, the current text serves as the name too.
            return box->accessibleName().isEmpty() ? box->currentText() : box->accessibleName();
        case QAccessible::Value:
            return box->isEditable() && box->lineEdit() ? box->lineEdit()->text() : box->currentText();
        default:
            return QAccessibleWidget::text(type);
        }
    }

    QStringList actionNames() const override { return {showMenuAction()}; }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction())
            static_cast<QComboBox *>(widget())->showPopup();
    }
};

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    // The casts below are unchecked, so null and anything but a widget are turned away first.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("FrameWindow"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    if (className == QLatin1String("DropDownList") || className == QLatin1String("QComboBox"))
        return new NamedComboBox(static_cast<QComboBox *>(object));
    return nullptr;
}

} // namespace

void installAccessibility()
{
    // The static's initializer runs on the first call only.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)installed;
}
