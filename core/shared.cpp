/*
 * Defines the shared page table and client window pointer, initially null.
 */
#include "core/shared.h"

std::array<PageWindow, kPageCount> pageTable;
QWidget *clientWindow = nullptr;
