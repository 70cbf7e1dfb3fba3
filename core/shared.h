#pragma once

#include <QString>
#include <array>
#include <mutex>

class QObject;
class QWidget;

// Process-wide state shared by the main window, the pages and the worker.

// One row of the notebook's page table.
struct NotebookPage {
    enum Style { Major = 0x0040, Minor = 0x0080 };

    const char *statusText;
    const char *tabText; // with the "~" mnemonic marker of the design
    int dialogId;
    Style style;
    int pageId = 0;            // filled when the page is inserted into the notebook
    QWidget *window = nullptr; // filled when the page's dialog is loaded
};

inline constexpr std::size_t kPageCount = 5;
enum PageRow : std::size_t { CdPage = 0, CddbPage = 1, WavPage = 2, Mp3Page = 3, AboutPage = 4 };

extern std::array<NotebookPage, kPageCount> pageTable;

extern QWidget *frameWindow;
extern QWidget *clientWindow;
extern QObject *workerWindowHandle;

// A network connection a worker job can be made to abandon from the main
// thread; the CDDB connection implements it.
class CancellableConnection {
public:
    virtual ~CancellableConnection() = default;
    virtual void cancel() = 0;
};

// The slot holding the connection of the running worker job. One lock covers
// the main thread's cancel and the worker's publishing and emptying.
class ActiveConnection final {
public:
    void publish(CancellableConnection *connection);
    void clear();
    // Cancels the published connection, if any; true when there was one.
    bool cancel();
    bool empty() const;

private:
    mutable std::mutex mutex_;
    CancellableConnection *connection_ = nullptr;
};

extern ActiveConnection activeConnection;
