#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// The questions Convert asks before a run would replace files that are
// already there or write two files to one name. The control asks through
// this interface; the program's own asks with a message box, a test answers
// it itself.
class ReplaceQuestion {
public:
    enum class Answer { overwrite, skip, number, cancel };

    virtual ~ReplaceQuestion() = default;

    // The run's target files that exist, all of them in the run's order:
    // overwrite, skip or cancel.
    virtual Answer askExisting(const QStringList &paths) = 0;
    // Two files of the run would be written to one name (message says
    // which): number or cancel.
    virtual Answer askClash(const QString &message) = 0;
};

// The question as a message box over the active window.
std::unique_ptr<ReplaceQuestion> makeReplaceQuestionBox();

// The text of the existing-files question: the first few paths and how many
// there are.
QString existingFilesText(const QStringList &paths);
