/*
 * Puts Qt's static file dialogs behind the PathChooser interface; each call blocks in a modal
 * dialog until the user answers, and callers see only the base type.
 */
#include "ui/dialogs/pathChooser.h"

#include <QFileDialog>

namespace {

class SystemPathChooser final : public PathChooser {
public:
    QString chooseDirectory(QWidget *parent, const QString &title, const QString &start) override
    {
        return QFileDialog::getExistingDirectory(parent, title, start);
    }
    QString chooseFile(QWidget *parent, const QString &title, const QString &start, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, title, start, filter);
    }
};

} // namespace

std::unique_ptr<PathChooser> makeSystemPathChooser()
{
    return std::make_unique<SystemPathChooser>();
}
