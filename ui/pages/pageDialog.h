#pragma once

#include "ui/pages/controlId.h"

#include <QAbstractButton>
#include <QObject>
#include <QWidget>

class QEventLoop;

class PageDialog;

// The behaviour of one page dialog: finds its own controls when it is made,
// connects to their signals, reads its settings in load() and writes them in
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

protected:
    // Connects the clicked of this page's button with the id to a slot.
    template <typename P> void connectButton(int id, void (P::*slot)())
    {
        if (auto *button = findControl<QAbstractButton>(&dialogWidget(), id))
            connect(button, &QAbstractButton::clicked, static_cast<P *>(this), slot);
    }

private:
    QWidget &dialogWidget() const;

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
    QEventLoop *loop_ = nullptr;
    int result_ = 0;
};
