/*
 * Shows one message on a label that does its own line breaking and painting, while QLabel only
 * stores the text. setMessage changes the text and asks for a new layout and repaint. The same
 * wrapped() serves heightForWidth, which claims the room, and shownLines, which paintEvent draws,
 * so the height and the drawn lines agree as long as both work from the same inner width.
 */
#include "app/messageLine.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>

namespace {

constexpr int kErrorLines = 2; // the error line's least height, in lines

} // namespace

MessageLine::MessageLine(Kind kind, QWidget *parent) : QLabel(parent), kind_(kind)
{
    setAlignment(Qt::AlignLeft | (kind == Error ? Qt::AlignTop : Qt::AlignVCenter));
    setTextFormat(Qt::PlainText);
    // A long message never widens the line: the status line cuts it, the
    // error line wraps it.
    setMinimumWidth(0);
    if (kind == Error) {
        // The Ignored width makes layouts disregard the hint's width, so the text's length has no
        // say in it.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        QPalette red = palette();
        red.setColor(QPalette::WindowText, Qt::red);
        setPalette(red);
    } else {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    setMessage(QString());
}

MessageLine::~MessageLine() = default;

void MessageLine::setMessage(const QString &text)
{
    setText(text);
    setAccessibleDescription(text);
    if (kind_ == Error)
        setToolTip(text.isEmpty() ? tr("Click to clear") : text);
    else
        setToolTip(text);
    if (kind_ == Error)
        updateGeometry(); // a longer text may need another line
    update();
}

// Returns consecutive slices of text(), which is why shownText can join them with nothing between.
// Empty text or no width gives no lines.
QStringList MessageLine::wrapped(int width) const
{
    QStringList lines;
    if (text().isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's start and length are read: it decides how much
        // text the line takes and where the next one begins. createLine gives an invalid line once
        // the text is used up.
        line.setLineWidth(width);
        lines << text().mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

int MessageLine::lineCount(int width) const
{
    return std::max(kErrorLines, int(wrapped(width).size()));
}

// Takes the margins off both sides before wrapping and adds them back to the height. With a width
// of 200, margin() 3, no contents margins and a line spacing of 15, the text wraps at 194; three
// lines then need 3 * 15 + 6 = 51 pixels.
int MessageLine::heightForWidth(int width) const
{
    if (kind_ != Error)
        return QLabel::heightForWidth(width);
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right() - 2 * margin();
    return lineCount(inner) * fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 2 * margin();
}

QSize MessageLine::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int lines = kind_ == Error ? kErrorLines : 1;
    return {fontMetrics().averageCharWidth() * 20,
            lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 2 * margin()};
}

QSize MessageLine::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

QStringList MessageLine::shownLines() const
{
    if (kind_ == Error)
        return wrapped(contentsRect().width() - 2 * margin());
    if (text().isEmpty())
        return {};
    return {fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width() - 2 * margin())};
}

QString MessageLine::shownText() const
{
    return shownLines().join(QString());
}

// The status line's text gives way in the middle, so its start and its end
// (often the file name) stay in sight; the error line's lines are drawn one
// under the other.
void MessageLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QStringList lines = shownLines();
    if (kind_ != Error) {
        // value(0) gives an empty string when there is no line, where an index would be out of
        // range.
        style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), lines.value(0),
                              foregroundRole());
        return;
    }
    const int step = fontMetrics().lineSpacing();
    QRect row(area.left(), area.top(), area.width(), step);
    for (const QString &line : lines) {
        style()->drawItemText(&painter, row, int(Qt::AlignLeft | Qt::AlignVCenter), palette(), isEnabled(), line,
                              foregroundRole());
        // The step is the line spacing heightForWidth counts with, so the rows fill the height it
        // asked for.
        row.translate(0, step);
    }
}

void MessageLine::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A click of the first button (press and release on the line) clears the
// error line.
void MessageLine::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release here even when the pointer has left the line, so the position is
    // checked: dragging away before letting go cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && kind_ == Error)
        setMessage(QString());
    QLabel::mouseReleaseEvent(event);
}
