#pragma once

#include "cddb/discInfo.h"
#include "ui/pages/pageDialog.h"

#include <vector>

class QListWidget;
class QWidget;

// The fuzzy-match dialog (500): the close matches of a CDDB query, of which
// the user picks one disc or none.

namespace fuzzymatch {

inline constexpr int kDialogId = 500;
inline constexpr int kMatchList = 501;

} // namespace fuzzymatch

namespace cddb {

// The dialog's behaviour. choice is emptied when the dialog is loaded and
// receives a whole copy of the match selected when OK is pressed; it must
// outlive the dialog. OK and Cancel dismiss the dialog with their ids.
class FuzzyMatch final : public Page {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FuzzyMatch)

public:
    FuzzyMatch(PageDialog &dialog, std::vector<CddbMatch> matches, CddbMatch &choice);
    ~FuzzyMatch() override;

    // Lists the matches, none selected.
    void load() override;

private slots:
    void accept();
    void reject();

private:
    std::vector<CddbMatch> matches_;
    CddbMatch &choice_;
    QListWidget *list_ = nullptr;
};

} // namespace cddb

// Shows dialog 500 owned by owner and waits until it is closed (OK, Cancel,
// Escape or the window's close button). The match the user picked, or an
// empty one (discId 0) unless OK was pressed with a match selected.
CddbMatch showFuzzyMatchDialog(QWidget *owner, const std::vector<CddbMatch> &matches);
