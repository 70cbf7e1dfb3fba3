#pragma once

#include <string>
#include <string_view>
#include <vector>

class ListWidget;
class QWidget;

// The texts of all records of a list, in item order, as one block: each text
// (UTF-8) followed by a NUL, the whole ended by one more NUL. An empty list,
// or a window without that list, gives an empty block. The whole list is
// kept, however long.
std::string collectRecordTexts(const QWidget *window, int containerId);
std::string collectRecordTexts(const ListWidget &list);

// The texts of such a block, in order.
std::vector<std::string> splitRecordTexts(std::string_view block);
