#pragma once

#include <QStringList>
#include <memory>

class QWidget;

// Where the WAV page asks the user for files to add. The program uses the
// system's file dialog; tests put their own choice in its place.
class WavFileChooser {
public:
    virtual ~WavFileChooser() = default;
    // The full paths the user chose, in the dialog's order; empty when the
    // user cancelled or chose nothing.
    virtual QStringList chooseFiles(QWidget *parent) = 0;
};

// The open dialog "Add WAV Files" with the button "Add", several files at
// once, showing "*.wav *.WAV".
std::unique_ptr<WavFileChooser> makeSystemWavFileChooser();
