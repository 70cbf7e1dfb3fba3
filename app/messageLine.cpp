#include "app/messageLine.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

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
    }
    setMessage(QString());
}

void MessageLine::setMessage(const QString &text)
{
    setText(text);
    setAccessibleDescription(text);
    if (kind_ == Error)
        setToolTip(text.isEmpty() ? tr("Click to clear") : text);
    else
        setToolTip(text);
}

QString MessageLine::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

// The middle of a long text gives way, so its start and its end (often the
// file name) stay in sight.
void MessageLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = shownText();
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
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
        setMessage(QString());
    QLabel::mouseReleaseEvent(event);
}
