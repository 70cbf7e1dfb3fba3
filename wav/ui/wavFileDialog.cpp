#include "wav/ui/wavFileDialog.h"

#include <QFileDialog>

namespace {

class SystemWavFileChooser final : public WavFileChooser {
public:
    QStringList chooseFiles(QWidget *parent) override
    {
        QFileDialog dialog(parent, QStringLiteral("Add WAV Files"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(QStringLiteral("WAV files (*.wav *.WAV)"));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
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
