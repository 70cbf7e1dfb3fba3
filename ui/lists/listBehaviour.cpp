/*
 * Carries the popup menus, view commands and shared keys of the lists. openListPopup notes the
 * list, record and menu in the page's PopupState, marks what the menu applies to and shows it
 * without waiting. When the menu hides, endListPopup uses the same state to take the marks away.
 * The state therefore has to stay in place for as long as its menu exists.
 */
#include "ui/lists/listBehaviour.h"

#include "ui/lists/listWidget.h"
#include "ui/pages/controlId.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The Filename column: the second one of both lists.
constexpr int kFilenameColumn = 1;

bool inDetailsView(const ListWidget *list)
{
    return (list->viewAttributes() & CV_DETAIL) != 0;
}

QMenu *showPopup(QMenu *menu, PopupState &state, const QPoint &globalPosition)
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
    // popup() returns at once, so the caller can still change the menu, as listKeyDown does with
    // the check mark. The connection above has to exist before the menu can close.
    menu->popup(globalPosition);
    return menu;
}

} // namespace

bool listHoldsRecord(const ListWidget *list, const ListRecord *record)
{
    if (!list || !record)
        return false;
    for (const ListRecord *r = list->firstRecord(); r; r = list->nextRecord(r)) {
        if (r == record)
            return true;
    }
    return false;
}

bool isRecordSelected(const ListWidget *list, const ListRecord *record)
{
    return list && record && (list->emphasis(record) & CRA_SELECTED) != 0;
}

void setSourceOnSelection(ListWidget *list, bool on)
{
    if (!list)
        return;
    // The walk goes by CRA_SELECTED and changes only CRA_SOURCE, so setting the emphasis does not
    // disturb it.
    for (ListRecord *r = list->nextRecordWithEmphasis(nullptr, CRA_SELECTED); r;
         r = list->nextRecordWithEmphasis(r, CRA_SELECTED))
        list->setEmphasis(r, CRA_SOURCE, on);
}

PopupState::~PopupState()
{
    // Deleted at once and not with deleteLater, because the menu's aboutToHide handler holds a
    // reference to this state. If the menu is already gone, the QPointer is null and nothing
    // happens.
    delete menu.data();
}

QMenu *openListPopup(ListWidget *list, ListRecord *record, int recordMenuId, int backgroundMenuId, PopupState &state,
                     std::optional<QPoint> pointer)
{
    if (!list)
        return nullptr;
    state.list = list;
    state.record = record;
    const QPoint pointerPosition = pointer.value_or(QCursor::pos());

    // A null record stands for the list as a whole.
    list->setEmphasis(record, CRA_SOURCE, true);
    QMenu *menu = nullptr;
    if (record) {
        // With three records selected, a menu opened on one of them marks all three; opened on a
        // fourth, it marks only that one.
        if (isRecordSelected(list, record))
            setSourceOnSelection(list, true);
        if (state.loadMenu)
            menu = state.loadMenu(recordMenuId, list);
        if (inDetailsView(list))
            return showPopup(menu, state, pointerPosition);
        const QRect text = list->recordTextRect(record);
        // Without a text rectangle the pointer is used. It is converted to list coordinates here
        // because the next line converts back to global ones.
        const QPoint corner = text.isNull() ? list->mapFromGlobal(pointerPosition) : text.bottomRight();
        return showPopup(menu, state, list->mapToGlobal(corner));
    }
    if (state.loadMenu)
        menu = state.loadMenu(backgroundMenuId, list);
    return showPopup(menu, state, pointerPosition);
}

bool endListPopup(const QMenu *menu, PopupState &state)
{
    // An earlier menu that closes after a new one has taken its place must not clear the new one's
    // emphasis.
    if (!menu || menu != state.menu.data())
        return false;
    ListWidget *list = state.list;
    if (!list)
        return true;
    // The record may have left the list while its menu was open.
    ListRecord *record = listHoldsRecord(list, state.record) ? state.record : nullptr;
    // A record that has left the list matches none of these branches. The last one tests
    // state.record and not record, so that a vanished record is not mistaken for the background.
    if (record && isRecordSelected(list, record))
        setSourceOnSelection(list, false);
    else if (record)
        list->setEmphasis(record, CRA_SOURCE, false);
    else if (!state.record)
        list->setEmphasis(nullptr, CRA_SOURCE, false);
    return true;
}

void setMiniIconsCheck(const PopupState &state, bool miniIcons)
{
    setMenuItemChecked(state.menu, listcmd::miniIcons, miniIcons);
}

bool listViewCommand(ListWidget *list, int commandId, bool &miniIcons)
{
    // The bits to turn on and off; each view command fills both, while the mini icons command
    // fills one, depending on the flipped flag.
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
        // The caller's flag flips even when there is no list.
        miniIcons = !miniIcons;
        (miniIcons ? set : clear) = CV_MINI;
        break;
    // Returns early, since the selection is not part of the view attributes.
    case listcmd::selectAll:
    case listcmd::deselectAll:
        if (list)
            list->setEmphasis(nullptr, CRA_SELECTED, commandId == listcmd::selectAll);
        return true;
    default:
        return false;
    }
    if (list) {
        ContainerInfo info = list->containerInfo();
        // From details view with titles (0x8008), the name view sets 0x12 and clears 0x4C, which
        // gives 0x8012. Bits in neither mask, such as CV_MINI, stay as they were.
        info.attributes = (info.attributes | set) & ~clear;
        list->setContainerInfo(info, CMA_FLWINDOWATTR);
    }
    return true;
}

bool listKeyDown(ListWidget *list, const QKeyEvent &event, int recordMenuId, int backgroundMenuId, PopupState &state,
                 bool miniIcons)
{
    if (event.type() != QEvent::KeyPress || !(event.modifiers() & Qt::ShiftModifier) || !list)
        return false;
    switch (event.key()) {
    case Qt::Key_F10:
        // With nothing selected the record is null, which brings up the background menu.
        openListPopup(list, list->nextRecordWithEmphasis(nullptr, CRA_SELECTED), recordMenuId, backgroundMenuId, state);
        // Must follow openListPopup, which puts the newly loaded menu into the state; before it,
        // the mark would go to the previous menu.
        setMiniIconsCheck(state, miniIcons);
        return true;
    case Qt::Key_F9:
        // The key counts as taken even when no record has the cursor. Outside details view -1 is
        // passed in place of a column.
        if (ListRecord *record = list->nextRecordWithEmphasis(nullptr, CRA_CURSORED))
            list->openEdit(record, inDetailsView(list) ? kFilenameColumn : -1);
        return true;
    default:
        return false;
    }
}
