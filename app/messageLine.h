#pragma once

#include <QLabel>

// One of the two message lines beside the buttons. The status line is one
// line: a text wider than it is elided in the middle. The error line is red,
// two lines high at least and as many as its text needs, wrapping at the
// blanks and, inside a word that does not fit (a long path), anywhere, so the
// whole message is read on the line; a click empties it. The whole text is
// the tooltip and the accessible description.
class MessageLine final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageLine)

public:
    enum Kind { Status, Error };
    MessageLine(Kind kind, QWidget *parent = nullptr);
    ~MessageLine() override;

    // Shows text (the whole of it stays text()).
    void setMessage(const QString &text);
    // The text as it is shown, one entry per line on the screen.
    QStringList shownLines() const;
    // The same, the lines joined without a break.
    QString shownText() const;

    bool hasHeightForWidth() const override { return kind_ == Error; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The error line's text broken into lines of width pixels.
    QStringList wrapped(int width) const;
    int lineCount(int width) const;

    Kind kind_;
    bool pressed_ = false;
};
