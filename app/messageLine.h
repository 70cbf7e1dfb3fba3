#pragma once

#include <QLabel>

// One of the two message lines under the buttons. The error line is red and
// empties when it is clicked.
class MessageLine final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageLine)

public:
    enum Kind { Status, Error };
    MessageLine(Kind kind, QWidget *parent = nullptr);
    ~MessageLine() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Kind kind_;
    bool pressed_ = false;
};
