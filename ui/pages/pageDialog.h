#pragma once

#include "core/messages.h"

#include <QWidget>
#include <memory>

class QEventLoop;

class PageDialog;

// The behaviour of one notebook page: what a dialog procedure does in the
// design. The dialog holds the controls; the procedure reads and fills them.
class PageProcedure {
public:
    virtual ~PageProcedure() = default;
    // The dialog has been built; read the settings and lists (WM_INITDLG).
    virtual void initDialog(PageDialog &) {}
    // WM_CLOSE: save the settings and release the lists.
    virtual void closePage(PageDialog &) {}
    // WM_COMMAND from the page's buttons and menus.
    virtual void command(PageDialog &, int /*id*/) {}
    // WM_CONTROL notifications: control id, code, data.
    virtual void control(PageDialog &, int /*id*/, int /*code*/, void * /*data*/) {}
    // Posted or sent program messages (replies of the worker, 0x1002).
    virtual bool programMessage(PageDialog &, const ProgramEvent &) { return false; }
    // The page is being shown (the notebook turned to it).
    virtual void shown(PageDialog &) {}
};

// A page dialog of the notebook, carrying its dialog id as controlId.
class PageDialog : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageDialog)

public:
    PageDialog(int dialogId, QWidget *parent = nullptr);
    ~PageDialog() override;

    int dialogId() const { return dialogId_; }

    void setProcedure(std::unique_ptr<PageProcedure> procedure);
    PageProcedure *procedure() const { return procedure_.get(); }

    // Entry points the notebook and the controls use.
    void initDialog();
    void closePage();
    void command(int id);
    void control(int id, int code, void *payload);

    // A dialog shown on its own (the fuzzy-match dialog) runs modally until
    // it is dismissed: WinProcessDlg and WinDismissDlg. The ids 1 (OK) and
    // 2 (Cancel) dismiss it with that id once the procedure has seen the
    // command; Escape and closing the window count as Cancel.
    int exec();
    void dismiss(int result);
    bool isRunningModal() const { return loop_ != nullptr; }

    static constexpr int DID_OK = 1;
    static constexpr int DID_CANCEL = 2;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int dialogId_;
    std::unique_ptr<PageProcedure> procedure_;
    QEventLoop *loop_ = nullptr;
    int result_ = 0;
};
