#pragma once

#include <QString>
#include <QTabBar>
#include <QWidget>
#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;

// The notebook of the main window: major tabs on top, the status text of the
// current page centred under it, and page-turn buttons for the pages of one
// major tab. A minor page has no tab of its own: it is a further page of the
// major tab before it.
class Notebook final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Notebook)

public:
    enum Style { Major = 0x0040, Minor = 0x0080 };

    explicit Notebook(QWidget *parent = nullptr);
    ~Notebook() override;

    // Appends a page; returns its id (> 0), or 0 for an unknown style.
    int insertPage(int style);
    // Each returns false for an unknown page id.
    bool setStatusLineText(int pageId, const QString &text);
    bool setTabText(int pageId, const QString &text); // "~" marks the mnemonic
    bool setPageData(int pageId, const void *data);
    bool setPageWindow(int pageId, QWidget *window);
    bool turnToPage(int pageId);

    int pageCount() const { return int(pages_.size()); }
    int pageId(int index) const; // 0 when out of range
    int currentPageId() const;
    QString statusLineText(int pageId) const;
    QString tabText(int pageId) const; // as shown, with "&"
    const void *pageData(int pageId) const;
    QWidget *pageWindow(int pageId) const;
    // The major tab a page belongs to, -1 for an unknown page.
    int tabIndex(int pageId) const;

    QTabBar *tabBar() const { return tabs_; }
    QLabel *statusLabel() const { return status_; }
    QToolButton *previousPageButton() const { return previous_; }
    QToolButton *nextPageButton() const { return next_; }
    // The second row: a tab for each page of the current major tab, shown
    // when it has several.
    QTabBar *pageTabBar() const { return pageTabs_; }

signals:
    void pageTurned(int pageId);

private:
    struct Page {
        int id;
        int style;
        int tab; // index of its major tab
        QString statusText;
        QString name; // the tab text without its mnemonic
        const void *data = nullptr;
        QWidget *holder = nullptr; // the stack's page, holding the page window
        QWidget *window = nullptr;
    };

    const Page *find(int pageId) const;
    Page *find(int pageId);
    void showPage(const Page &page);
    void turnBy(int step);
    void updatePageButtons();

    std::vector<Page> pages_;
    int nextId_ = 1;
    int current_ = 0;
    QTabBar *tabs_;
    QStackedWidget *stack_;
    QLabel *status_;
    QToolButton *previous_;
    QToolButton *next_;
    QTabBar *pageTabs_;
};
