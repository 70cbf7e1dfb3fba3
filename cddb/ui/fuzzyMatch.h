#pragma once

#include "ui/pages/pageDialog.h"

class QListWidget;
class QWidget;
struct CddbMatch;

// The fuzzy-match dialog (500): the close matches of a CDDB query, of which
// the user picks one disc or none.

namespace fuzzymatch {

inline constexpr int kDialogId = 500;
inline constexpr int kMatchList = 501;

} // namespace fuzzymatch

namespace cddb {

// The dialog's behaviour. matches is the lookup's list, ended by an entry
// whose discId is 0; choice is emptied when the dialog is loaded and
// receives a whole copy of the entry selected when OK is pressed. Both must
// outlive the dialog. OK and Cancel dismiss the dialog with their ids.
class FuzzyMatch final : public Page {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FuzzyMatch)

public:
    FuzzyMatch(PageDialog &dialog, const CddbMatch *matches, CddbMatch *choice);
    ~FuzzyMatch() override;

    // Lists the matches, none selected.
    void load() override;

private slots:
    void accept();
    void reject();

private:
    const CddbMatch *matches_;
    CddbMatch *choice_;
    QListWidget *list_;
};

} // namespace cddb

// Shows dialog 500 owned by owner and waits until it is closed (OK, Cancel,
// Escape or the window's close button). Returns the button that closed it
// (1 OK, 2 Cancel). choice is all zero unless OK was pressed with a match
// selected.
int showFuzzyMatchDialog(QWidget *owner, const CddbMatch *matches, CddbMatch &choice);
