#pragma once

#include <QCoreApplication>

#include <QAbstractItemView>
#include <QString>
#include <initializer_list>

class DropDownList;
class ModelList;
class PageDialog;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;

// Builders of the page dialogs' controls. Each control gets its id; each
// dialog keeps its controls by name (ui/dialogs/pageControls.h), and the page
// behaviour connects to the controls' own signals.
namespace dialogBuilder {

// A text with "~X" mnemonics as Qt's "&X" (a literal '&' doubled).
QString mnemonicText(const QString &text);
// The same for a text of the program (marked QT_TRANSLATE_NOOP("QUENDRIL",
// ...)), in the user's language when a catalogue has it.
inline QString mnemonicText(const char *text)
{
    return mnemonicText(QCoreApplication::translate("QUENDRIL", text));
}

QLabel *label(PageDialog *page, int id, const char *text, QWidget *buddy = nullptr);
QLineEdit *entryField(PageDialog *page, int id, int textLimit);
QComboBox *editableCombo(PageDialog *page, int id);
DropDownList *dropDownList(PageDialog *page, int id);
QCheckBox *checkBox(PageDialog *page, int id, const char *text);
QPushButton *pushButton(PageDialog *page, int id, const char *text, int iconId = 0);
// A "..." button that opens a chooser for the field beside it (no mnemonic:
// its accessible name and tooltip say what it chooses).
QToolButton *chooserButton(PageDialog *page, int id, const QString &accessibleName, const QString &toolTip);
// The field with its chooser button at its right, as one cell of a grid.
QWidget *withChooser(QWidget *field, QToolButton *button);
QListWidget *listBox(PageDialog *page, int id, QAbstractItemView::SelectionMode mode);
ModelList *modelList(PageDialog *page, int id);

// Tab order along the widgets, in the order given.
void setTabChain(std::initializer_list<QWidget *> widgets);

} // namespace dialogBuilder

// The builders of the single dialogs, one file each.
PageDialog *createCdPage(QWidget *parent);
PageDialog *createMp3Page(QWidget *parent);
PageDialog *createWavPage(QWidget *parent);
PageDialog *createCddbPage(QWidget *parent);
PageDialog *createFuzzyMatchDialog(QWidget *parent);
PageDialog *createAboutPage(QWidget *parent);
