#pragma once

#include <QString>
#include <array>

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
