#pragma once

#include <QString>
#include <array>
#include <mutex>

class QObject;
class QWidget;

// Process-wide state shared by the main window, the pages and the worker.

inline constexpr std::size_t kPageCount = 5;
// The notebook's pages, in their order.
enum PageRow : std::size_t { CdPage = 0, CddbPage = 1, WavPage = 2, Mp3Page = 3, AboutPage = 4 };

// The page dialogs and the client window, filled by the client window for the
// code that still finds the pages' controls by id (the lookups, the disc
// refresh, the worker's Cancel, the run). Transitional: the page objects the
// client window owns are the way to the pages.
struct PageWindow {
    QWidget *window = nullptr;
};
extern std::array<PageWindow, kPageCount> pageTable;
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
