/*
 * Packs the texts of a list into one NUL-separated string and takes such a string apart again. The
 * window overload only looks the list up and leaves the packing to the other.
 */
#include "app/run/recordTexts.h"

#include "ui/lists/listWidget.h"
#include "ui/pages/controlId.h"

std::string collectRecordTexts(const ListWidget &list)
{
    std::string block;
    for (const ListRecord *record = list.firstRecord(); record; record = list.nextRecord(record)) {
        block += record->text.toStdString();
        block += '\0';
    }
    if (!block.empty())
        block += '\0';
    return block;
}

std::string collectRecordTexts(const QWidget *window, int containerId)
{
    const ListWidget *list = window ? findControl<ListWidget>(window, containerId) : nullptr;
    return list ? collectRecordTexts(*list) : std::string();
}

std::vector<std::string> splitRecordTexts(std::string_view block)
{
    std::vector<std::string> texts;
    // For "a\0b\0\0" two rounds leave one NUL, which ends the loop; a block without closing NULs
    // keeps its last text and stops at npos.
    while (!block.empty() && block.front() != '\0') {
        const std::size_t end = block.find('\0');
        texts.emplace_back(block.substr(0, end));
        if (end == std::string_view::npos)
            break;
        block.remove_prefix(end + 1);
    }
    return texts;
}
