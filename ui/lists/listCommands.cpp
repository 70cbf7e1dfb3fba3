/*
 * Turns popup requests, view command ids and list keys into calls on a ModelList. openListPopup
 * stores the list and row in the page's ListPopup, puts source emphasis on what the menu will
 * apply to, loads the menu through the page's loader and shows it. When that menu hides,
 * endListPopup reads the same state to take the emphasis away. The view commands change the list's
 * attribute bits, and the key functions map key presses to these same commands and popups.
 */
#include "ui/lists/listCommands.h"

#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

namespace {

QMenu *showPopup(QMenu *menu, ListPopup &state, const QPoint &globalPosition)
{
    // The menu of the popup before goes now: its chosen item's slot has long
    // run. Deleting a menu when it closes could free it while that slot still
    // runs a dialog's event loop (Add... on the WAV page), and the menu's own
    // code then goes on in freed memory.
    if (state.menu && state.menu != menu)
        state.menu->deleteLater();
    state.menu = menu;
    if (!menu)
        return nullptr;
    // The emphasis goes when the menu closes.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [&state, menu] { endListPopup(menu, state); });
    // popup() returns while the menu is still open, unlike exec(), so listKeyDown can set the
    // check mark after openListPopup returns.
    menu->popup(globalPosition);
    return menu;
}

void setSourceOnSelection(ModelList *list, bool on)
{
    for (const int row : list->selectedRows())
        list->setRowSource(row, on);
}

} // namespace

// The menu's aboutToHide handler holds a reference to this state, so the menu must not outlive it.
// The QPointer is null when the menu has already been destroyed, and deleting null does nothing.
ListPopup::~ListPopup()
{
    delete menu.data();
}

// onRow is kept apart from target: if the row leaves the list while the menu is open, row() gives
// -1, yet endListPopup still knows that it was rows that got the emphasis.
void ListPopup::setRow(ModelList *owner, int row)
{
    list = owner;
    onRow = row >= 0;
    QAbstractItemModel *model = owner ? owner->model() : nullptr;
    // A persistent index follows its row: opened on row 5, it gives 4 once row 2 is removed.
    target = model && row >= 0 && row < model->rowCount() ? QPersistentModelIndex(model->index(row, 0))
                                                          : QPersistentModelIndex();
}

QMenu *openListPopup(ModelList *list, int row, int recordMenuId, int backgroundMenuId, ListPopup &state,
                     std::optional<QPoint> pointer)
{
    if (!list)
        return nullptr;
    if (row >= list->rowCount())
        row = -1;
    // Stored before the menu shows, because endListPopup depends on it as soon as the menu hides.
    state.setRow(list, row);
    const QPoint pointerPosition = pointer.value_or(QCursor::pos());

    QMenu *menu = nullptr;
    if (row >= 0) {
        list->setRowSource(row, true);
        // With rows 2 and 4 selected, a popup on 4 marks both, while one on 3 marks 3 alone.
        if (list->isRowSelected(row))
            setSourceOnSelection(list, true);
        if (state.loadMenu)
            menu = state.loadMenu(recordMenuId, list);
        if (list->inDetailsView())
            return showPopup(menu, state, pointerPosition);
        const QRect text = list->rowTextRect(row);
        // With no text rectangle the pointer position is mapped into the list here and back below,
        // so the menu stands at the pointer.
        const QPoint corner = text.isNull() ? list->mapFromGlobal(pointerPosition) : text.bottomRight();
        return showPopup(menu, state, list->mapToGlobal(corner));
    }
    list->setListSource(true);
    if (state.loadMenu)
        menu = state.loadMenu(backgroundMenuId, list);
    return showPopup(menu, state, pointerPosition);
}

bool endListPopup(const QMenu *menu, ListPopup &state)
{
    // A menu that has been replaced in the state must not clear the emphasis that the newer popup
    // has set.
    if (!menu || menu != state.menu.data())
        return false;
    ModelList *list = state.list;
    if (!list)
        return true;
    if (state.onRow)
        list->clearRowSources();
    else
        list->setListSource(false);
    return true;
}

void setMiniIconsCheck(const ListPopup &state, bool miniIcons)
{
    setMenuItemChecked(state.menu, listcmd::miniIcons, miniIcons);
}

std::optional<int> listShortcutCommand(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress)
        return std::nullopt;
    // Dropping the keypad bit lets the keypad's slash count too. The test after it is exact, so
    // Ctrl+Alt+/ gives no command.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers != Qt::ControlModifier)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Slash:
        return listcmd::selectAll;
    case Qt::Key_Backslash:
        return listcmd::deselectAll;
    default:
        return std::nullopt;
    }
}

bool listViewCommand(ModelList *list, int commandId, bool &miniIcons)
{
    // Each view command sets its own bits and clears those of the other views. CV_MINI is in none
    // of their masks, so the icon size outlasts a change of view.
    std::uint32_t set = 0;
    std::uint32_t clear = 0;
    switch (commandId) {
    case listcmd::iconView:
        set = CV_ICON;
        clear = CV_NAME | CV_DETAIL | CV_TREE;
        break;
    case listcmd::nameView:
        set = CV_NAME | CV_FLOW;
        clear = CV_ICON | CV_DETAIL | CV_TREE;
        break;
    case listcmd::detailView:
        set = CV_DETAIL | CA_DETAILSVIEWTITLES;
        clear = CV_NAME | CV_ICON | CV_TREE;
        break;
    case listcmd::miniIcons:
        miniIcons = !miniIcons;
        (miniIcons ? set : clear) = CV_MINI;
        break;
    case listcmd::selectAll:
    case listcmd::deselectAll:
        if (list)
            list->setAllSelected(commandId == listcmd::selectAll);
        return true;
    default:
        return false;
    }
    if (list) {
        // Read first, so that attribute bits in neither mask go back as they were.
        ContainerInfo info = list->containerInfo();
        info.attributes = (info.attributes | set) & ~clear;
        list->setContainerInfo(info, CMA_FLWINDOWATTR);
    }
    return true;
}

bool listKeyDown(ModelList *list, const QKeyEvent &event, int recordMenuId, int backgroundMenuId, ListPopup &state,
                 bool miniIcons)
{
    // Shift need only be among the modifiers: Ctrl+Shift+F10 is taken as well.
    if (event.type() != QEvent::KeyPress || !(event.modifiers() & Qt::ShiftModifier) || !list)
        return false;
    switch (event.key()) {
    case Qt::Key_F10: {
        const std::vector<int> selected = list->selectedRows();
        openListPopup(list, selected.empty() ? -1 : selected.front(), recordMenuId, backgroundMenuId, state);
        setMiniIconsCheck(state, miniIcons);
        return true;
    }
    case Qt::Key_F9:
        // The key counts as taken even when no row has the cursor.
        if (list->currentRow() >= 0)
            list->openEdit(list->currentRow(), list->nameColumn());
        return true;
    default:
        return false;
    }
}
