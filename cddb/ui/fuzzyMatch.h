#pragma once

#include "cddb/discInfo.h"

#include <memory>
#include <vector>

class PageProcedure;
class QWidget;

// The fuzzy-match dialog (500): the close matches of a CDDB query, of which
// the user picks one disc or none.

namespace fuzzymatch {

inline constexpr int kDialogId = 500;
inline constexpr int kMatchList = 501;

} // namespace fuzzymatch

// The dialog's behaviour. choice is emptied when the dialog starts and
// receives a whole copy of the match selected when OK is pressed; it must
// outlive the dialog.
std::unique_ptr<PageProcedure> makeFuzzyMatchProcedure(std::vector<CddbMatch> matches, CddbMatch &choice);

// Shows dialog 500 owned by owner and waits until it is closed (OK, Cancel,
// Escape or the window's close button). The match the user picked, or an
// empty one (discId 0) unless OK was pressed with a match selected.
CddbMatch showFuzzyMatchDialog(QWidget *owner, const std::vector<CddbMatch> &matches);
