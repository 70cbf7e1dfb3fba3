/*
 * Supplies the file chooser that asks through a QFileDialog built afresh for each call, so no
 * selection carries over from one call to the next.
 */
#include "wav/ui/wavFileDialog.h"

#include <QCoreApplication>
#include <QFileDialog>

namespace {

class SystemWavFileChooser final : public WavFileChooser {
public:
    QStringList chooseFiles(QWidget *parent) override
    {
        QFileDialog dialog(parent, QCoreApplication::translate("WavFileChooser", "Add WAV Files"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // ExistingFiles lets the user pick several files and refuses names that do not exist.
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(QCoreApplication::translate("WavFileChooser", "WAV files (*.wav *.WAV)"));
        dialog.setLabelText(QFileDialog::Accept, QCoreApplication::translate("WavFileChooser", "Add"));
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles();
    }
};

} // namespace

std::unique_ptr<WavFileChooser> makeSystemWavFileChooser()
{
    return std::make_unique<SystemWavFileChooser>();
}
