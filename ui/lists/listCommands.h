#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

class ModelList;
class QKeyEvent;
class QMenu;
class QWidget;

// What the track list and the WAV list share: their popup menus with the
// source emphasis that marks what a menu applies to, the view commands of
// those menus, and the list keys Ctrl+/, Ctrl+\, Shift+F10 and Shift+F9.

namespace listcmd {
inline constexpr int iconView = 703;
inline constexpr int nameView = 704;
inline constexpr int detailView = 705;
inline constexpr int miniIcons = 706;
inline constexpr int selectAll = 710;
inline constexpr int deselectAll = 711;
} // namespace listcmd

// Builds a menu resource as a child of parent; the page that sets it
// connects the menu's triggered to its own slot.
using MenuLoader = std::function<QMenu *(int menuId, QWidget *parent)>;

// The view command of a key the view submenu shows: Ctrl+/ Select all,
// Ctrl+\ Deselect all (with or without Shift, which some keyboards need for
// the character). None for any other key.
std::optional<int> listShortcutCommand(const QKeyEvent &event);

// One per list, held by its page. A popup still open when the state goes
// goes with it.
struct ListPopup {
    ListPopup() = default;
    ~ListPopup();
    ListPopup(const ListPopup &) = delete;
    ListPopup &operator=(const ListPopup &) = delete;

    // The row a command applies to (a menu's, or the cursored one of a key),
    // -1 for the background or a row that has left the list meanwhile.
    int row() const { return onRow && target.isValid() ? target.row() : -1; }
    void setRow(ModelList *list, int row);

    QPointer<QMenu> menu;         // the last popup, kept until the next one; a new one is loaded each time
    ModelList *list = nullptr;    // the list it was opened on
    QPersistentModelIndex target; // the row it was opened for
    bool onRow = false;           // false: opened on the background
    MenuLoader loadMenu;          // set by the page
};

// Shows the record menu for row, or the background menu when row is -1,
// with source emphasis on what it applies to: the row, every selected row
// when it is one of them, or the whole list. The record menu stands beside
// the row's name in icon and name view; in details view, and for the
// background, it stands at the pointer (pointer: global position; none:
// where the mouse pointer is now). When the menu closes, chosen or not, the
// emphasis goes (before the chosen item's triggered); the menu is released
// at the next popup. Returns the menu shown.
QMenu *openListPopup(ModelList *list, int row, int recordMenuId, int backgroundMenuId, ListPopup &state,
                     std::optional<QPoint> pointer = std::nullopt);

// A popup closed: true when menu is this state's popup; its source emphasis
// is then taken away.
bool endListPopup(const QMenu *menu, ListPopup &state);

// The check mark of "Mini icons" (706) in the state's menu; a menu without
// the item is left as it is.
void setMiniIconsCheck(const ListPopup &state, bool miniIcons);

// Carries out the view commands 703, 704, 705, 706, 710 and 711 on the list;
// 706 first flips miniIcons. False for any other command id.
bool listViewCommand(ModelList *list, int commandId, bool &miniIcons);

// The shared keys, for a key press in the list: Shift+F10 opens the popup for
// the first selected row (or the background) with the mini-icons check
// mark; Shift+F9 opens direct editing of the cursored row's name. True when
// the key was taken.
bool listKeyDown(ModelList *list, const QKeyEvent &event, int recordMenuId, int backgroundMenuId, ListPopup &state,
                 bool miniIcons);
