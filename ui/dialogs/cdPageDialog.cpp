// Dialog 100, the CD page: the track list over the disc texts and the
// drive, grabber and directory settings.
#include "ui/dialogs/controls.h"
#include "ui/dialogs/dialogBuilder.h"
#include "ui/dialogs/pageControls.h"
#include "ui/lists/modelList.h"
#include "ui/pages/controlId.h"
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace dialogBuilder;

// Builds the CD page in one pass and returns it unfilled: no value is loaded and no signal is
// connected here, so the behaviour comes from whoever uses the controls handed over at the end.
// The order of the steps matters. Fields come before their labels, because each label call takes
// its field as an argument; the layout, the tab chain and the set of controls then use the
// finished pointers. A new control has to be added to each of these places.
PageDialog *createCdPage(QWidget *parent)
{
    auto *page = new PageDialog(100, parent);
    page->setWindowTitle(QCoreApplication::translate("QUENDRIL", "CD"));

    // Created in tab order: list, its buttons, then the fields row by row.
    ModelList *tracks = modelList(page, 101);
    // What a screen reader calls the list (it has no label).
    tracks->setAccessibleName(QCoreApplication::translate("QUENDRIL", "Tracks"));

    QPushButton *play = pushButton(page, 110, "", 1004);
    play->setToolTip(QCoreApplication::translate("QUENDRIL", "Play the track with the cursor"));
    // A button with just an icon gives a screen reader no caption to speak, so its name is set
    // apart from the tooltip.
    play->setAccessibleName(QCoreApplication::translate("QUENDRIL", "Play"));
    QPushButton *stop = pushButton(page, 111, "", 1005);
    stop->setToolTip(QCoreApplication::translate("QUENDRIL", "Stop playing"));
    // Told apart from the main window's Stop (the conversion).
    stop->setAccessibleName(QCoreApplication::translate("QUENDRIL", "Stop playing"));
    // QT_TRANSLATE_NOOP only marks the text for the translation tools and passes it on
    // untranslated; a caption without it would not be collected. The letter after ~ differs in
    // every caption and label of this page, so a new one should take a letter still unused.
    QPushButton *refresh = pushButton(page, 112, QT_TRANSLATE_NOOP("QUENDRIL", "R~efresh"), 1006);
    refresh->setToolTip(QCoreApplication::translate("QUENDRIL", "Read the disc again"));
    QCheckBox *useCddb = checkBox(page, 113, QT_TRANSLATE_NOOP("QUENDRIL", "~Use CDDB"));
    QCheckBox *superGrab = checkBox(page, 118, QT_TRANSLATE_NOOP("QUENDRIL", "Su~per grab"));
    superGrab->setToolTip(
        QCoreApplication::translate("QUENDRIL", "Grab the next track while the previous one is encoded"));

    QLineEdit *artist = entryField(page, 103, 256);
    QLineEdit *title = entryField(page, 105, 256);
    QLineEdit *comment = entryField(page, 107, 256);
    QLineEdit *category = entryField(page, 123, 32);
    QComboBox *drive = editableCombo(page, 115);
    DropDownList *grabber = dropDownList(page, 117);
    QLineEdit *tempDir = entryField(page, 120, 256);
    QLineEdit *custom = entryField(page, 122, 256);
    custom->setToolTip(QCoreApplication::translate("QUENDRIL", "Options of your own for the grabber's command line"));
    // Both choosers are made after all the text fields, although each stands beside its own field.
    // Creation order would therefore put them after the custom options; the tab chain set below
    // corrects that.
    QToolButton *chooseDrive = chooserButton(
        page, 128, QCoreApplication::translate("QUENDRIL", "Choose a disc image"),
        QCoreApplication::translate("QUENDRIL", "Choose a disc image (.cue, .toc, .nrg, .bin) to read as the drive"));
    QToolButton *chooseTempDir = chooserButton(
        page, 129, QCoreApplication::translate("QUENDRIL", "Choose the temporary directory"),
        QCoreApplication::translate("QUENDRIL", "Choose the folder the grabbed WAV files are written to"));
    auto *readOffset = new QSpinBox(page);
    // The spin box and the cover are made without a builder helper, so their control ids are set
    // by hand.
    setControlId(readOffset, 126);
    // A QSpinBox starts with the range 0 to 99, which would refuse negative offsets. Values
    // outside the range set here are clamped: setting 6000 gives 5000.
    readOffset->setRange(-5000, 5000);
    readOffset->setToolTip(QCoreApplication::translate(
        "QUENDRIL", "The drive's read offset correction in samples, kept for each drive (see AccurateRip's list)"));
    QCheckBox *ejectWhenDone = checkBox(page, 127, QT_TRANSLATE_NOOP("QUENDRIL", "E~ject when done"));
    ejectWhenDone->setToolTip(
        QCoreApplication::translate("QUENDRIL", "Open the drive's tray when a run that grabbed tracks ends well"));
    // The disc's cover, once one is given: a small picture beside the list.
    auto *cover = new QLabel(page);
    setControlId(cover, 130);
    cover->setAccessibleName(QCoreApplication::translate("QUENDRIL", "Cover"));
    cover->setToolTip(QCoreApplication::translate("QUENDRIL", "The release's front cover; click to see it larger"));
    cover->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // The cursor only hints that the picture can be clicked: a QLabel has no clicked signal, so a
    // click has to be picked up from its mouse events.
    cover->setCursor(Qt::PointingHandCursor);
    // A hidden widget takes no room in a layout, so the track list has the full width until the
    // cover is shown.
    cover->hide();

    QLabel *artistLabel = label(page, 102, QT_TRANSLATE_NOOP("QUENDRIL", "CD a~rtist"), artist);
    QLabel *titleLabel = label(page, 104, QT_TRANSLATE_NOOP("QUENDRIL", "CD t~itle"), title);
    QLabel *commentLabel = label(page, 106, QT_TRANSLATE_NOOP("QUENDRIL", "CD c~omment"), comment);
    QLabel *categoryLabel = label(page, 124, QT_TRANSLATE_NOOP("QUENDRIL", "CD categor~y"), category);
    QLabel *driveLabel = label(page, 114, QT_TRANSLATE_NOOP("QUENDRIL", "Dri~ve:"), drive);
    QLabel *grabberLabel = label(page, 116, QT_TRANSLATE_NOOP("QUENDRIL", "~Grabber:"), grabber);
    QLabel *tempDirLabel = label(page, 119, QT_TRANSLATE_NOOP("QUENDRIL", "~Temp Dir:"), tempDir);
    QLabel *customLabel = label(page, 121, QT_TRANSLATE_NOOP("QUENDRIL", "Custo~m:"), custom);
    // This copies the tooltip as it is now. A tooltip given to the field later would not reach the
    // label.
    customLabel->setToolTip(custom->toolTip());
    QLabel *readOffsetLabel = label(page, 125, QT_TRANSLATE_NOOP("QUENDRIL", "Re~ad offset (samples)"), readOffset);

    // Play and Stop show only their icons and keep to their own width.
    for (QPushButton *button : {play, stop})
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    // The list takes what the rows below leave; the fields share the width.
    auto *layout = new QVBoxLayout(page);
    // Only the list has a stretch factor, so the cover keeps its preferred width. The row's own
    // factor of 1 in the page layout gives it the spare height.
    auto *top = new QHBoxLayout;
    top->addWidget(tracks, 1);
    top->addWidget(cover);
    layout->addLayout(top, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(play);
    buttons->addWidget(stop);
    buttons->addWidget(refresh);
    buttons->addSpacing(2 * page->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    buttons->addWidget(useCddb);
    buttons->addWidget(superGrab);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto *fields = new QGridLayout;
    // The fields are held as plain QWidget pointers so that combo boxes, line edits and the
    // widgets returned by withChooser fit one table. For the drive and the temporary directory the
    // grid places that returned widget, while the page's controls still name the inner field.
    const struct {
        QLabel *label;
        QWidget *field;
    } grid[4][2] = {
        {{artistLabel, artist}, {titleLabel, title}},
        {{commentLabel, comment}, {categoryLabel, category}},
        {{driveLabel, withChooser(drive, chooseDrive)}, {grabberLabel, grabber}},
        {{tempDirLabel, withChooser(tempDir, chooseTempDir)}, {customLabel, custom}},
    };
    // Each pair fills two grid columns, the label in the even one and the field in the odd one.
    // The grabber, at row 2 and column 1 of the table, gets its label in grid column 2 and its
    // field in column 3.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 2; ++column) {
            fields->addWidget(grid[row][column].label, row, column * 2);
            fields->addWidget(grid[row][column].field, row, column * 2 + 1);
        }
    }
    // The drive's read offset and what becomes of the disc after the run.
    fields->addWidget(readOffsetLabel, 4, 0);
    auto *driveOptions = new QHBoxLayout;
    driveOptions->addWidget(readOffset);
    driveOptions->addSpacing(2 * page->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    driveOptions->addWidget(ejectWhenDone);
    driveOptions->addStretch(1);
    // Spans grid columns 1 to 3, so the eject box does not have to line up with the second pair of
    // labels.
    fields->addLayout(driveOptions, 4, 1, 1, 3);
    // Only the field columns stretch, and equally; the label columns stay as wide as their longest
    // label.
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    // The second pair of labels keeps a gap from the first column's fields.
    fields->setHorizontalSpacing(2 * page->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    layout->addLayout(fields);

    // Qt's default order follows creation, so this list has to be kept in step with what the user
    // sees. The cover is left out, as a label takes no keyboard focus.
    setTabChain({tracks, play, stop, refresh, useCddb, superGrab, artist, title, comment, category, drive, chooseDrive,
                 grabber, tempDir, chooseTempDir, custom, readOffset, ejectWhenDone});
    // The values are matched by position, and this order is not that of the tab chain: the two
    // choosers follow the custom options here. Neighbours often share a type, such as tempDir and
    // custom, so a swap would compile and go unnoticed.
    page->setControls(CdPageControls{tracks, play, stop, refresh, useCddb, superGrab, artist, title, comment, category,
                                     drive, grabber, tempDir, custom, chooseDrive, chooseTempDir, readOffset,
                                     ejectWhenDone, cover});
    return page;
}
