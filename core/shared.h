#pragma once

#include <QString>
#include <array>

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
