#pragma once

#include <memory>

class PageProcedure;
class QWidget;
struct CddbMatch;

// The fuzzy-match dialog (500): the close matches of a CDDB query, of which
// the user picks one disc or none.

namespace fuzzymatch {

inline constexpr int kDialogId = 500;
inline constexpr int kMatchList = 501;

} // namespace fuzzymatch

// The dialog's behaviour. matches is the lookup's list, ended by an entry
// whose discId is 0; choice is emptied when the dialog starts and receives a
// whole copy of the entry selected when OK is pressed. Both must outlive the
// dialog.
std::unique_ptr<PageProcedure> makeFuzzyMatchProcedure(const CddbMatch *matches, CddbMatch *choice);

// Shows dialog 500 owned by owner and waits until it is closed (OK, Cancel,
// Escape or the window's close button). Returns the button that closed it
// (1 OK, 2 Cancel). choice is all zero unless OK was pressed with a match
// selected.
int showFuzzyMatchDialog(QWidget *owner, const CddbMatch *matches, CddbMatch &choice);
