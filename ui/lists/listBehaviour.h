#pragma once

#include "ui/lists/listCommands.h"

#include <QPoint>
#include <QPointer>
#include <functional>
#include <optional>

class ListRecord;
class ListWidget;
class QKeyEvent;
class QMenu;
class QWidget;

// What the track list and the WAV list share: their popup menus with the
// source emphasis that marks what a menu applies to, the view commands of
// those menus, and the list keys Shift+F10 and Shift+F9.

// One per list, held by its page. A popup still open when the state goes
// goes with it.
struct PopupState {
    PopupState() = default;
    ~PopupState();
    PopupState(const PopupState &) = delete;
    PopupState &operator=(const PopupState &) = delete;

    QPointer<QMenu> menu;         // the last popup, kept until the next one; a new one is loaded each time
    ListWidget *list = nullptr;   // the list it was opened on
    ListRecord *record = nullptr; // the record it was opened for, nullptr for the background
    MenuLoader loadMenu;          // set by the page
};

// Shows the record menu for record, or the background menu when record is
// null, with source emphasis on what it applies to: the record, every
// selected record when it is one of them, or the whole list. The record menu
// stands beside the record's text in icon and name view; in details view,
// and for the background, it stands at the pointer (pointer: global position;
// none: where the mouse pointer is now). When the menu closes, chosen or
// not, endListPopup takes the emphasis away (before the chosen item's
// triggered) and the menu is released afterwards. Returns the menu shown.
QMenu *openListPopup(ListWidget *list, ListRecord *record, int recordMenuId, int backgroundMenuId, PopupState &state,
                     std::optional<QPoint> pointer = std::nullopt);

// A popup closed: true when menu is this state's popup; its source emphasis
// is then taken away.
bool endListPopup(const QMenu *menu, PopupState &state);

bool isRecordSelected(const ListWidget *list, const ListRecord *record);

// Source emphasis on or off on every selected record.
void setSourceOnSelection(ListWidget *list, bool on);

// True when record is still one of the list's records; record is never
// dereferenced, so a pointer to a record removed meanwhile is safe to ask about.
bool listHoldsRecord(const ListWidget *list, const ListRecord *record);

// The check mark of "Mini icons" (706) in the state's menu; a menu without
// the item is left as it is.
void setMiniIconsCheck(const PopupState &state, bool miniIcons);

// Carries out the view commands 703, 704, 705, 706, 710 and 711 on the list;
// 706 first flips miniIcons. False for any other command id.
bool listViewCommand(ListWidget *list, int commandId, bool &miniIcons);

// The shared keys, for a key press in the list: Shift+F10 opens the popup for
// the first selected record (or the background) with the mini-icons check
// mark; Shift+F9 opens direct editing of the cursored record's text, in
// details view on its Filename column. True when the key was taken.
bool listKeyDown(ListWidget *list, const QKeyEvent &event, int recordMenuId, int backgroundMenuId, PopupState &state,
                 bool miniIcons);
