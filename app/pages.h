#pragma once

#include <QCoreApplication>

#include "app/notebook.h"
#include "tools/toolLists.h"

#include <array>
#include <functional>

class LookupJobs;
class PageDialog;
class QWidget;

inline constexpr std::size_t kPageCount = 5;
// The notebook's pages, in their order.
enum PageRow : std::size_t { CdPage = 0, CddbPage = 1, WavPage = 2, Mp3Page = 3, AboutPage = 4 };

// One row of the notebook's page table.
struct NotebookPageRow {
    const char *statusText;
    const char *tabText; // "~" marks the mnemonic
    int dialogId;
    Notebook::Style style;
};

// The notebook's pages, in PageRow order.
inline constexpr std::array<NotebookPageRow, kPageCount> kNotebookPages = {{
    {QT_TRANSLATE_NOOP("QUENDRIL", "Page 1 of 2  Tab 1 of 4"), QT_TRANSLATE_NOOP("QUENDRIL", "C~D"), 100,
     Notebook::Major},
    {QT_TRANSLATE_NOOP("QUENDRIL", "Page 2 of 2  Tab 1 of 4"), QT_TRANSLATE_NOOP("QUENDRIL", "~CDDB"), 400,
     Notebook::Minor},
    {QT_TRANSLATE_NOOP("QUENDRIL", "Tab 2 of 4"), QT_TRANSLATE_NOOP("QUENDRIL", "~WAV"), 300, Notebook::Major},
    {QT_TRANSLATE_NOOP("QUENDRIL", "Tab 3 of 4"), QT_TRANSLATE_NOOP("QUENDRIL", "MP~3"), 200, Notebook::Major},
    {QT_TRANSLATE_NOOP("QUENDRIL", "Tab 4 of 4"), QT_TRANSLATE_NOOP("QUENDRIL", "A~bout"), 600, Notebook::Major},
}};

// Builds a notebook page's dialog and gives it its page behaviour, a child
// of the dialog (the About page has none). Refresh and Update of pages built
// here do nothing: pageFactory builds pages linked to the jobs. nullptr for
// an unknown dialog id. The CD and MP3 pages offer the grabbers and encoders
// of tools; without tools their boxes stay empty.
PageDialog *loadPageDialog(int dialogId, QWidget *parent, const ToolLists &tools = noToolLists());

// The page factory of a main window whose pages work with jobs: the CD page
// takes the CDDB page's settings from the CDDB page built by the same
// factory.
std::function<PageDialog *(int dialogId, QWidget *parent)> pageFactory(LookupJobs &jobs,
                                                                       const ToolLists &tools = noToolLists());
