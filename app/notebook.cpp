#include "app/notebook.h"

#include "ui/dialogs/dialogBuilder.h"

#include <QGridLayout>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Major tabs are at least 80 x 25 pixels, as the notebook's dimensions ask.
class MajorTabBar final : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // expandedTo takes the larger value of each dimension: a hint of 120 x 20 becomes 120 x 25.
    QSize tabSizeHint(int index) const override { return QTabBar::tabSizeHint(index).expandedTo(QSize(80, 25)); }
};

} // namespace

Notebook::Notebook(QWidget *parent)
    : QWidget(parent), tabs_(new MajorTabBar(this)), stack_(new QStackedWidget(this)), status_(new QLabel(this)),
      previous_(new QToolButton(this)), next_(new QToolButton(this)), pageTabs_(new QTabBar(this))
{
    tabs_->setDrawBase(true);
    tabs_->setExpanding(false);
    tabs_->setFocusPolicy(Qt::StrongFocus);

    // The pages of a major tab of several (CD and CDDB) by name, as a
    // second row of tabs; the page-turn buttons and keys do the same.
    pageTabs_->setObjectName(QStringLiteral("pageTabs"));
    pageTabs_->setAccessibleName(tr("Pages"));
    pageTabs_->setExpanding(false);
    pageTabs_->setDrawBase(true);
    pageTabs_->setFocusPolicy(Qt::NoFocus);
    pageTabs_->hide();

    // The pages lie on the window's own base colour (the client window
    // fills it): filled again here, the page area would be painted twice.
    QPalette pagePalette = stack_->palette();
    pagePalette.setColor(QPalette::Window, pagePalette.color(QPalette::Base));
    stack_->setPalette(pagePalette);

    status_->setAlignment(Qt::AlignCenter);
    previous_->setArrowType(Qt::LeftArrow);
    next_->setArrowType(Qt::RightArrow);
    previous_->setAutoRaise(true);
    next_->setAutoRaise(true);
    // The buttons tell the keys that do the same.
    const QKeySequence backKey(Qt::ALT | Qt::Key_PageUp), forwardKey(Qt::ALT | Qt::Key_PageDown);
    previous_->setToolTip(tr("Previous page (%1)").arg(backKey.toString(QKeySequence::NativeText)));
    next_->setToolTip(tr("Next page (%1)").arg(forwardKey.toString(QKeySequence::NativeText)));
    previous_->setAccessibleName(tr("Previous page"));
    next_->setAccessibleName(tr("Next page"));
    previous_->setFocusPolicy(Qt::NoFocus);
    next_->setFocusPolicy(Qt::NoFocus);

    // The status text is centred under the whole page; the page-turn
    // buttons sit in the right corner of the same row.
    auto *bottom = new QGridLayout;
    bottom->setContentsMargins(4, 0, 4, 2);
    bottom->addWidget(status_, 0, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    bottom->addLayout(buttons, 0, 2, Qt::AlignRight);
    bottom->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabs_);
    layout->addWidget(pageTabs_);
    layout->addWidget(stack_, 1);
    layout->addLayout(bottom);

    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
        const Page *shown = find(current_);
        if (tab < 0 || (shown && shown->tab == tab))
            return;
        for (const Page &page : pages_) {
            if (page.tab == tab) {
                showPage(page);
                return;
            }
        }
    });
    connect(pageTabs_, &QTabBar::currentChanged, this, [this](int index) {
        const Page *shown = find(current_);
        if (index < 0 || !shown)
            return;
        for (const Page &page : pages_) {
            if (page.tab == shown->tab && index-- == 0) {
                showPage(page);
                return;
            }
        }
    });
    connect(previous_, &QToolButton::clicked, this, [this] { turnBy(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { turnBy(1); });

    // Alt+PgUp / Alt+PgDn turn the pages wherever the focus is in the notebook.
    auto *back = new QShortcut(backKey, this);
    auto *forward = new QShortcut(forwardKey, this);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    forward->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { turnBy(-1); });
    connect(forward, &QShortcut::activated, this, [this] { turnBy(1); });

    setFocusProxy(tabs_);
    updatePageButtons();
}

Notebook::~Notebook() = default;

int Notebook::insertPage(int style)
{
    if (style != Major && style != Minor)
        return 0;
    int tab = pages_.empty() ? -1 : pages_.back().tab;
    if (style == Major || tab < 0)
        tab = tabs_->addTab(QString());

    Page page{nextId_++, style, tab, {}, {}};
    page.holder = new QWidget(stack_);
    auto *holderLayout = new QVBoxLayout(page.holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(page.holder);
    pages_.push_back(page);
    if (!current_)
        showPage(pages_.back());
    updatePageButtons();
    return page.id;
}

const Notebook::Page *Notebook::find(int pageId) const
{
    for (const Page &page : pages_) {
        if (page.id == pageId)
            return &page;
    }
    return nullptr;
}

Notebook::Page *Notebook::find(int pageId)
{
    // The cast is allowed because this overload runs only on a notebook that is not const.
    return const_cast<Page *>(std::as_const(*this).find(pageId));
}

bool Notebook::setStatusLineText(int pageId, const QString &text)
{
    Page *page = find(pageId);
    if (!page)
        return false;
    page->statusText = text;
    // The label shows the current page's text only; for another page the stored text appears when
    // showPage turns to it.
    if (pageId == current_)
        status_->setText(text);
    return true;
}

bool Notebook::setTabText(int pageId, const QString &text)
{
    Page *page = find(pageId);
    if (!page)
        return false;
    // A minor page has no major tab: its text names it on the second row,
    // as the major page's does there (without a mnemonic: the keys of the
    // row are Alt+PgUp and Alt+PgDn).
    page->name = dialogBuilder::mnemonicText(text).remove(QLatin1Char('&'));
    updatePageButtons();
    if (page->style == Major)
        tabs_->setTabText(page->tab, dialogBuilder::mnemonicText(text));
    return true;
}

bool Notebook::setPageData(int pageId, const void *pageData)
{
    Page *page = find(pageId);
    if (!page)
        return false;
    page->data = pageData;
    return true;
}

bool Notebook::setPageWindow(int pageId, QWidget *window)
{
    Page *page = find(pageId);
    if (!page)
        return false;
    // The old window is only hidden. It stays a child of the holder and in its layout, where a
    // hidden widget takes no room.
    if (page->window)
        page->window->hide();
    page->window = window;
    if (window) {
        window->setParent(page->holder);
        page->holder->layout()->addWidget(window);
        // setParent hides a widget, so it has to be shown again.
        window->show();
    }
    return true;
}

bool Notebook::turnToPage(int pageId)
{
    const Page *page = find(pageId);
    if (!page)
        return false;
    showPage(*page);
    return true;
}

int Notebook::pageId(int index) const
{
    return index >= 0 && index < pageCount() ? pages_[std::size_t(index)].id : 0;
}

int Notebook::currentPageId() const
{
    return current_;
}

QString Notebook::statusLineText(int pageId) const
{
    const Page *page = find(pageId);
    return page ? page->statusText : QString();
}

QString Notebook::tabText(int pageId) const
{
    const Page *page = find(pageId);
    // A minor page gives an empty text rather than that of the tab it shares.
    return page && page->style == Major ? tabs_->tabText(page->tab) : QString();
}

const void *Notebook::pageData(int pageId) const
{
    const Page *page = find(pageId);
    return page ? page->data : nullptr;
}

QWidget *Notebook::pageWindow(int pageId) const
{
    const Page *page = find(pageId);
    return page ? page->window : nullptr;
}

int Notebook::tabIndex(int pageId) const
{
    const Page *page = find(pageId);
    return page ? page->tab : -1;
}

void Notebook::showPage(const Page &page)
{
    // Compared before current_ is overwritten. Turning to the page already shown refreshes the
    // widgets but emits nothing.
    const bool changed = current_ != page.id;
    current_ = page.id;
    stack_->setCurrentWidget(page.holder);
    status_->setText(page.statusText);
    if (tabs_->currentIndex() != page.tab) {
        // Keeps the move of the tab bar from coming back through currentChanged as if the user had
        // chosen the tab.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(page.tab);
    }
    updatePageButtons();
    if (changed)
        emit pageTurned(page.id);
}

// Turns within the current major tab only, as the page buttons of a tab do.
void Notebook::turnBy(int step)
{
    const Page *page = find(current_);
    if (!page)
        return;
    const auto index = std::size_t(page - pages_.data());
    // A step of -1 becomes the largest size_t and the sum wraps: index 2 gives 1, and index 0
    // gives a huge number. The single test against size() thus refuses both ends.
    const std::size_t target = index + std::size_t(step);
    if (target >= pages_.size() || pages_[target].tab != page->tab)
        return;
    showPage(pages_[target]);
}

void Notebook::updatePageButtons()
{
    const Page *page = find(current_);
    bool hasPrevious = false;
    bool hasNext = false;
    bool several = false;
    if (page) {
        const auto index = std::size_t(page - pages_.data());
        hasPrevious = index > 0 && pages_[index - 1].tab == page->tab;
        hasNext = index + 1 < pages_.size() && pages_[index + 1].tab == page->tab;
        several = hasPrevious || hasNext;
    }
    previous_->setEnabled(hasPrevious);
    next_->setEnabled(hasNext);
    // Tabs of one page need no page buttons; they keep their room so the
    // status text does not move when the tab changes.
    QSizePolicy policy = previous_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    previous_->setSizePolicy(policy);
    next_->setSizePolicy(policy);
    previous_->setVisible(several);
    next_->setVisible(several);

    // The row is made anew only when its tabs change: each change lays out
    // every tab of it.
    QStringList names;
    int current = -1;
    if (page) {
        for (const Page &other : pages_) {
            if (other.tab != page->tab)
                continue;
            if (other.id == page->id)
                current = int(names.size());
            names << other.name;
        }
    }
    QStringList shown;
    for (int index = 0; index < pageTabs_->count(); ++index)
        shown << pageTabs_->tabText(index);
    const QSignalBlocker block(pageTabs_);
    if (shown != names) {
        while (pageTabs_->count() > 0)
            pageTabs_->removeTab(0);
        for (const QString &name : std::as_const(names))
            pageTabs_->addTab(name);
    }
    if (current >= 0 && pageTabs_->currentIndex() != current)
        pageTabs_->setCurrentIndex(current);
    pageTabs_->setVisible(several);
}
