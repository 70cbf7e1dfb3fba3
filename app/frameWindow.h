#pragma once

#include <QWidget>

class ClientWindow;

// The main frame: title "QUENDRIL", the program icon, and the client window
// filling it. Closing it closes the client's pages first.
class FrameWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameWindow)

public:
    explicit FrameWindow(QWidget *parent = nullptr);
    ~FrameWindow() override;

    ClientWindow *client() const { return client_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ClientWindow *client_;
};
