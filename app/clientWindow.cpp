#include "app/clientWindow.h"

#include "core/controlId.h"
#include "core/messages.h"
#include "core/report.h"
#include "core/shared.h"
#include "app/messageLine.h"
#include "app/notebook.h"
#include "app/pages.h"
#include "app/run/conversion.h"
#include "cddb/cddbJobs.h"
#include "resources/dialogUnits.h"
#include "resources/dialogs.h"
#include "resources/icons.h"
#include "ui/pages/pageDialog.h"

#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>

namespace {

constexpr int kLineWidth = 400;
constexpr int kMiniIcon = 16;

report::LineSetter lineSetter(MessageLine *line)
{
    return [target = QPointer<MessageLine>(line)](const QString &text) {
        if (target)
            target->setText(text);
    };
}

} // namespace

ClientWindow::ClientWindow(QWidget *parent) : QWidget(parent)
{
}

ClientWindow::~ClientWindow()
{
    if (clientWindow == this) {
        report::detachLines();
        clientWindow = nullptr;
        for (NotebookPage &row : pageTable) {
            row.window = nullptr;
            row.pageId = 0;
        }
    }
}

bool ClientWindow::create(const DialogFactory &factory)
{
    const DialogFactory load = factory ? factory : DialogFactory(&loadPageDialog);
    // The pages are built in the font they are shown in, so their dialog
    // units come out right.
    const QFont font = dialogFont();
    setFont(font);

    notebook_ = new Notebook(this);
    setControlId(notebook_, client::kNotebook);
    for (NotebookPage &row : pageTable) {
        row.pageId = notebook_->insertPage(row.style);
        if (!row.pageId || !notebook_->setStatusLineText(row.pageId, QString::fromUtf8(row.statusText)) ||
            !notebook_->setTabText(row.pageId, QString::fromUtf8(row.tabText)) ||
            !notebook_->setPageData(row.pageId, &row))
            return false;
    }
    for (NotebookPage &row : pageTable) {
        PageDialog *page = load(row.dialogId, notebook_);
        if (!page) {
            for (NotebookPage &loaded : pageTable)
                loaded.window = nullptr;
            return false;
        }
        row.window = page;
        notebook_->setPageWindow(row.pageId, page);
        // Reports of the pages' initialisation go to the standard streams:
        // the message lines do not exist yet.
        page->initDialog();
    }
    notebook_->turnToPage(pageTable[CdPage].pageId);

    const int wC = dialogUnitsToPixelsX(34, font), hC = dialogUnitsToPixelsY(20, font);
    const int wS = dialogUnitsToPixelsX(26, font), hS = dialogUnitsToPixelsY(20, font);
    const int wA = dialogUnitsToPixelsX(34, font), hA = dialogUnitsToPixelsY(20, font);
    buttonBarHeight_ = hA + 3;
    linesX_ = wC + 10 + wS + 5 + wA + 5;

    errorLine_ = new MessageLine(MessageLine::Error, this);
    statusLine_ = new MessageLine(MessageLine::Status, this);
    setControlId(errorLine_, client::kErrorLine);
    setControlId(statusLine_, client::kStatusLine);

    auto makeButton = [this](int id, int icon, const QString &text, QSize size) {
        auto *button = new QToolButton(this);
        setControlId(button, id);
        button->setIcon(resourceIcon(icon));
        button->setIconSize(QSize(kMiniIcon, kMiniIcon));
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFixedSize(size);
        connect(button, &QToolButton::clicked, this, [this, id] { command(id); });
        return button;
    };
    convert_ = makeButton(client::kConvert, 1008, tr("&Convert"), QSize(wC, hC));
    stop_ = makeButton(client::kStop, 1007, tr("&Stop"), QSize(wS, hS));
    cancel_ = makeButton(client::kCancel, 1009, tr("C&ancel"), QSize(wA, hA));
    setTabOrder(convert_, stop_);
    setTabOrder(stop_, cancel_);
    setTabOrder(cancel_, notebook_);

    convert_->setEnabled(true);
    stop_->setEnabled(false);
    cancel_->setEnabled(false);

    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Base));
    setPalette(background);

    for (const NotebookPage &row : pageTable)
        row.window->setFont(font);

    layoutChildren();
    notebook_->setFocus();
    clientWindow = this;
    report::attachLines(lineSetter(statusLine_), lineSetter(errorLine_));
    return true;
}

QSize ClientWindow::sizeHint() const
{
    return {dialogUnitsToPixelsX(350, font()), dialogUnitsToPixelsY(229, font())};
}

// Small enough for any screen, large enough that no page's controls are
// pressed on top of each other.
QSize ClientWindow::minimumSizeHint() const
{
    if (!notebook_)
        return QWidget::minimumSizeHint();
    const QSize pages = notebook_->minimumSizeHint();
    return {std::max(pages.width(), linesX_), pages.height() + buttonBarHeight_};
}

void ClientWindow::attachJobs(CddbJobs &jobs)
{
    jobs_ = &jobs;
    connect(&jobs, &CddbJobs::busyChanged, cancel_, &QWidget::setEnabled);
}

void ClientWindow::command(int id)
{
    switch (id) {
    case client::kConvert:
        convert_->setEnabled(false);
        stop_->setEnabled(true);
        conversion::beginConversion(this);
        break;
    case client::kStop:
        conversion::stopConversion();
        break;
    case client::kCancel:
        if (jobs_)
            jobs_->cancel();
        break;
    case msg::runFinishedCommand:
        convert_->setEnabled(true);
        stop_->setEnabled(false);
        break;
    default:
        break;
    }
}

void ClientWindow::closeWindow()
{
    if (closed_)
        return;
    closed_ = true;
    // A lookup waiting for the close-match dialog lets it go (the dialog
    // closes first); the process ends without waiting for the job.
    if (jobs_)
        jobs_->cancel();
    for (auto row = pageTable.rbegin(); row != pageTable.rend(); ++row) {
        if (auto *page = qobject_cast<PageDialog *>(row->window))
            page->closePage();
    }
    emit closed();
}

bool ClientWindow::event(QEvent *event)
{
    if (const ProgramEvent *message = ProgramEvent::from(event)) {
        switch (message->message()) {
        case msg::WM_COMMAND:
            command(int(message->mp1() & 0xFFFF));
            return true;
        case msg::WM_APPTERMINATENOTIFY:
            conversion::advanceConversion(message->mp1(), int(message->mp2()), this);
            return true;
        case msg::WM_CONTROL:
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

// Tab, Back-tab, Left and Right move among the buttons as Qt does for any
// button; Up and Down, which a button leaves alone, move the same way.
// Keys that a page passes on are not the buttons' business.
void ClientWindow::keyPressEvent(QKeyEvent *event)
{
    QWidget *focus = focusWidget();
    const bool onButton = focus && (focus == convert_ || focus == stop_ || focus == cancel_);
    if (onButton && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        focusNextPrevChild(event->key() == Qt::Key_Down);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClientWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

// The notebook takes everything above the button strip; the buttons and the
// two message lines sit on the strip's bottom edge.
void ClientWindow::layoutChildren()
{
    if (!notebook_)
        return;
    const int w = width();
    const int h = height();
    notebook_->setGeometry(0, 0, w, std::max(0, h - buttonBarHeight_));
    convert_->move(5, h - convert_->height());
    stop_->move(5 + convert_->width() + 5, h - stop_->height());
    cancel_->move(convert_->width() + 10 + stop_->width() + 5, h - cancel_->height());
    const int half = buttonBarHeight_ / 2;
    errorLine_->setGeometry(linesX_, h - half, kLineWidth, half);
    statusLine_->setGeometry(linesX_, h - 2 * half, kLineWidth, half);
}
