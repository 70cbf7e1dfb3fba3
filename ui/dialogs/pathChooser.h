#pragma once

#include <QString>
#include <memory>

class QWidget;

// Where a page asks the user for a folder or a file by the "..." button
// beside its field. The program uses the system's dialogs; tests put their
// own choice in their place.
class PathChooser {
public:
    virtual ~PathChooser() = default;
    // The folder chosen, starting at start; empty when the user cancelled.
    virtual QString chooseDirectory(QWidget *parent, const QString &title, const QString &start) = 0;
    // An existing file chosen, starting at start and showing what filter
    // names ("Disc images (*.cue *.toc)"); empty when the user cancelled.
    virtual QString chooseFile(QWidget *parent, const QString &title, const QString &start, const QString &filter) = 0;
};

// QFileDialog::getExistingDirectory and QFileDialog::getOpenFileName.
std::unique_ptr<PathChooser> makeSystemPathChooser();
