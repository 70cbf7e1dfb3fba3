#pragma once

#include "ui/pages/controlId.h"

#include <QObject>
#include <QWidget>
#include <any>

class QEventLoop;

class PageDialog;

// The behaviour of one page dialog: takes its dialog's controls by name
// (PageDialog::controls) when it is made, connects to their signals, reads its settings in load() and writes them in
// save(). It is a child of its dialog and goes with it.
class Page : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Page)

public:
    explicit Page(PageDialog &dialog);
    ~Page() override;

    PageDialog &dialog() const { return dialog_; }

    // The settings and lists are read (the window is being built) ...
    virtual void load() {}
    // ... and written back (the window closes).
    virtual void save() {}

private:
    PageDialog &dialog_;
};

// A page dialog of the notebook, carrying its dialog id as controlId, and
// the page behaviour made for it (if any).
class PageDialog : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageDialog)

public:
    PageDialog(int dialogId, QWidget *parent = nullptr);
    ~PageDialog() override;

    int dialogId() const { return dialogId_; }

    // The behaviour made for this dialog, nullptr when it has none.
    Page *page() const { return page_; }

    // The controls by name, as the dialog's builder made them (a struct
    // such as CdPageControls); nullptr when the dialog holds no controls of
    // that type (a bare dialog of a test).
    template <typename Controls> const Controls *controls() const { return std::any_cast<Controls>(&controls_); }
    template <typename Controls> void setControls(const Controls &controls) { controls_ = controls; }

    // A dialog shown on its own (the fuzzy-match dialog) runs modally until
    // it is dismissed with a result; Escape and closing the window dismiss
    // it with DID_CANCEL.
    int exec();
    void dismiss(int result);
    bool isRunningModal() const { return loop_ != nullptr; }

    static constexpr int DID_OK = 1;
    static constexpr int DID_CANCEL = 2;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class Page;

    int dialogId_;
    Page *page_ = nullptr;
    std::any controls_;
    QEventLoop *loop_ = nullptr;
    int result_ = 0;
};
