#include "app/messageLine.h"

#include <QMouseEvent>

MessageLine::MessageLine(Kind kind, QWidget *parent) : QLabel(parent), kind_(kind)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);
    // A long message is cut at the line's end rather than widening it.
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    if (kind == Error) {
        QPalette red = palette();
        red.setColor(QPalette::WindowText, Qt::red);
        setPalette(red);
        setToolTip(tr("Click to clear"));
    }
}

MessageLine::~MessageLine() = default;

void MessageLine::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A click of the first button (press and release on the line) clears the
// error line.
void MessageLine::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && kind_ == Error)
        clear();
    QLabel::mouseReleaseEvent(event);
}
