#pragma once

// The dialog of the program's own that runs its loop now (the close-match
// dialog while a lookup waits), found among the top-level windows.

#include "ui/pages/pageDialog.h"

#include <QApplication>

inline PageDialog *runningPageDialog()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<PageDialog *>(window);
        if (dialog && dialog->isRunningModal() && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}
