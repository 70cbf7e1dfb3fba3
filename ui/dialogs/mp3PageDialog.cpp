// Dialog 200, the MP3 page: encoder, bitrate and what becomes of the files.
#include "ui/dialogs/controls.h"
#include "ui/dialogs/dialogBuilder.h"
#include "ui/dialogs/pageControls.h"
#include "ui/pages/pageDialog.h"

#include "ui/pages/controlId.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QThread>

using namespace dialogBuilder;

PageDialog *createMp3Page(QWidget *parent)
{
    auto *page = new PageDialog(200, parent);
    page->setWindowTitle(QCoreApplication::translate("QUENDRIL", "MP3"));

    DropDownList *encoder = dropDownList(page, 202);
    QComboBox *bitrate = editableCombo(page, 204);
    QCheckBox *lowPriority = checkBox(page, 205, QT_TRANSLATE_NOOP("QUENDRIL", "~Low priority"));
    QCheckBox *highQuality = checkBox(page, 206, QT_TRANSLATE_NOOP("QUENDRIL", "~High quality"));
    // How many encoders the run keeps going at once: 1 up to the cores.
    auto *encoders = new QSpinBox(page);
    setControlId(encoders, 213);
    encoders->setRange(1, std::max(1, QThread::idealThreadCount()));
    encoders->setValue(encoders->maximum());
    QLineEdit *mp3Dir = entryField(page, 208, 256);
    QLineEdit *custom = entryField(page, 210, 256);
    QCheckBox *removeAfter = checkBox(
        page, 211, QT_TRANSLATE_NOOP("QUENDRIL", "Deselect t~racks and remove WAV files from list after encoding"));
    QCheckBox *showToolWindows = checkBox(page, 214, QT_TRANSLATE_NOOP("QUENDRIL", "Sh~ow tool windows"));
    showToolWindows->setToolTip(
        QCoreApplication::translate("QUENDRIL", "Open the Tool output window when a run starts"));
    QCheckBox *id3v2Tag = checkBox(page, 215, QT_TRANSLATE_NOOP("QUENDRIL", "~ID3v2 tag"));

    QLabel *encoderLabel = label(page, 201, QT_TRANSLATE_NOOP("QUENDRIL", "~Encoder:"), encoder);
    QLabel *bitrateLabel = label(page, 203, QT_TRANSLATE_NOOP("QUENDRIL", "Bi~trate (kb/s):"), bitrate);
    QLabel *encodersLabel = label(page, 212, QT_TRANSLATE_NOOP("QUENDRIL", "Encoders ~at once:"), encoders);
    QLabel *mp3DirLabel = label(page, 207, QT_TRANSLATE_NOOP("QUENDRIL", "~MP3 directory:"), mp3Dir);
    QLabel *customLabel = label(page, 209, QT_TRANSLATE_NOOP("QUENDRIL", "C~ustom:"), custom);

    // The boxes are as wide as their longest item, and never narrower than
    // a few characters while still empty.
    encoder->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    encoder->setMinimumContentsLength(24);
    bitrate->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bitrate->setMinimumContentsLength(7);

    // The labels in the first column, the fields in the second: the text
    // fields grow with the page, the boxes keep their width.
    auto *layout = new QGridLayout(page);
    const int gap = page->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    int row = 0;
    layout->addWidget(encoderLabel, row, 0);
    layout->addWidget(encoder, row++, 1, Qt::AlignLeft);
    layout->addWidget(bitrateLabel, row, 0);
    layout->addWidget(bitrate, row++, 1, Qt::AlignLeft);
    layout->addWidget(lowPriority, row++, 1);
    layout->addWidget(highQuality, row++, 1);
    layout->addWidget(encodersLabel, row, 0);
    layout->addWidget(encoders, row++, 1, Qt::AlignLeft);
    layout->addItem(new QSpacerItem(0, gap), row++, 0);
    layout->addWidget(mp3DirLabel, row, 0);
    layout->addWidget(mp3Dir, row++, 1);
    layout->addWidget(customLabel, row, 0);
    layout->addWidget(custom, row++, 1);
    layout->addItem(new QSpacerItem(0, gap), row++, 0);
    layout->addWidget(removeAfter, row++, 0, 1, 2);
    layout->addWidget(id3v2Tag, row++, 0, 1, 2);
    layout->addWidget(showToolWindows, row++, 0, 1, 2);
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(1, 1);

    setTabChain(
        {encoder, bitrate, lowPriority, highQuality, encoders, mp3Dir, custom, removeAfter, id3v2Tag, showToolWindows});
    page->setControls(Mp3PageControls{encoder, bitrate, lowPriority, highQuality, encoders, mp3Dir, custom, removeAfter,
                                      id3v2Tag, showToolWindows});
    return page;
}
