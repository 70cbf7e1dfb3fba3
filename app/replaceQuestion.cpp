/*
 * Asks the user, in modal message boxes, what a run should do about files that exist or names that
 * clash, and turns the button clicked into an Answer. The boxes are reached only through the
 * ReplaceQuestion interface that makeReplaceQuestionBox returns. The wording of the existing-files
 * question is built apart from its box, by existingFilesText.
 */
#include "app/replaceQuestion.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The paths the question names one by one; the rest are counted.
constexpr qsizetype kNamedFiles = 5;

// Gives the class and the free functions here one translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("ReplaceQuestion", text);
}

class ReplaceQuestionBox final : public ReplaceQuestion {
public:
    Answer askExisting(const QStringList &paths) override
    {
        QMessageBox box(QMessageBox::Question, tr("Convert"), existingFilesText(paths), QMessageBox::NoButton,
                        QApplication::activeWindow());
        QPushButton *overwrite = box.addButton(tr("Overwrite"), QMessageBox::DestructiveRole);
        QPushButton *skip = box.addButton(tr("Skip these"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        // Enter picks the choice that leaves the existing files alone; Escape counts as Cancel.
        box.setDefaultButton(skip);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == overwrite)
            return Answer::overwrite;
        if (box.clickedButton() == skip)
            return Answer::skip;
        // Whatever is not one of the two buttons above ends as cancel, so no file is replaced
        // without a click on Overwrite.
        return Answer::cancel;
    }

    Answer askClash(const QString &message) override
    {
        QMessageBox box(QMessageBox::Question, tr("Convert"),
                        message + QStringLiteral("\n\n") +
                            tr("Number them to write each file: the later ones get \"name (2)\", \"name (3)\"."),
                        QMessageBox::NoButton, QApplication::activeWindow());
        QPushButton *number = box.addButton(tr("Number them"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(number);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == number ? Answer::number : Answer::cancel;
    }
};

} // namespace

QString existingFilesText(const QStringList &paths)
{
    if (paths.size() == 1)
        return tr("%1 already exists.").arg(paths.front());
    QString text = tr("%1 files already exist:").arg(paths.size());
    for (qsizetype i = 0; i < paths.size() && i < kNamedFiles; ++i)
        text += QLatin1Char('\n') + paths[i];
    // Seven paths give a heading with 7, five named lines and "and 2 more."; with exactly five
    // this last line is left out.
    if (paths.size() > kNamedFiles)
        text += QLatin1Char('\n') + tr("and %1 more.").arg(paths.size() - kNamedFiles);
    return text;
}

std::unique_ptr<ReplaceQuestion> makeReplaceQuestionBox()
{
    return std::make_unique<ReplaceQuestionBox>();
}
