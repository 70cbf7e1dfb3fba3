#pragma once

class ModelList;
class QAbstractItemView;
class QItemSelection;
class QModelIndex;

// What a screen reader is told about a list: one table (details view) or
// one list (icon and name view) holding each record once, whatever view
// widgets show it.
//
// The list itself is a silent container whose one child is the view that is
// shown: the icon view, or in details view the pane that takes the keyboard
// (the left pane hands its focus on). That view's accessible is the table:
// rows are the records, columns the details columns of both panes (each
// once, in their order), the headers their titles; an icon or name view has
// one item per record. The views' own accessibility events are replaced by
// ones in the same numbering.
namespace modellist {

// Makes the list's accessibles the ones Qt hands out; once per process.
void installListAccessibility();

// The views call these where Qt's views would report.
void reportCurrentChanged(QAbstractItemView *view, const QModelIndex &current);
void reportSelectionChanged(QAbstractItemView *view, const QItemSelection &selected, const QItemSelection &deselected);
// Focus came to the view: the current cell follows it.
void reportFocusIn(QAbstractItemView *view);
void reportFocusOut(QAbstractItemView *view);
// The shown view or the columns it shows changed.
void reportViewChanged(ModelList *list);

} // namespace modellist
