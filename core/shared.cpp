#include "core/shared.h"

std::array<NotebookPage, kPageCount> pageTable = {{
    {"Page 1 of 2  Tab 1 of 4", "~CD", 100, NotebookPage::Major},
    {"Page 2 of 2  Tab 1 of 4", "~CDDB", 400, NotebookPage::Minor},
    {"Tab 2 of 4", "~WAV", 300, NotebookPage::Major},
    {"Tab 3 of 4", "~MP3", 200, NotebookPage::Major},
    {"Tab 4 of 4", "~About", 600, NotebookPage::Major},
}};

QWidget *frameWindow = nullptr;
QWidget *clientWindow = nullptr;
