#pragma once

#include <QLabel>

// One of the two message lines under the buttons. The error line is red and
// empties when it is clicked. A text wider than the line is shown elided in
// the middle; the whole text is the tooltip and the accessible description.
class MessageLine final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageLine)

public:
    enum Kind { Status, Error };
    MessageLine(Kind kind, QWidget *parent = nullptr);
    ~MessageLine() override;

    // Shows text (the whole of it stays text()).
    void setMessage(const QString &text);
    // The text as it fits the line.
    QString shownText() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Kind kind_;
    bool pressed_ = false;
};
