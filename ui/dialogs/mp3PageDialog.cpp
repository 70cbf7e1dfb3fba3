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
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QThread>
#include <QToolButton>

using namespace dialogBuilder;

// Makes the controls first, then the labels, because each label is passed the field it belongs to.
// After that come the grid, the tab chain and the hand-over to the page through setControls. A new
// control has a place in each of these steps and a field in Mp3PageControls. The encoder and
// bitrate boxes get no items here.
PageDialog *createMp3Page(QWidget *parent)
{
    auto *page = new PageDialog(200, parent);
    page->setWindowTitle(QCoreApplication::translate("QUENDRIL", "MP3"));

    DropDownList *encoder = dropDownList(page, 202);
    QComboBox *bitrate = editableCombo(page, 204);
    // QT_TRANSLATE_NOOP only marks the literal for the translation tools and leaves it unchanged
    // at run time, so checkBox and label receive the source text. The window title and the tool
    // tips are translated right here instead.
    QCheckBox *lowPriority = checkBox(page, 205, QT_TRANSLATE_NOOP("QUENDRIL", "~Low priority"));
    QCheckBox *highQuality = checkBox(page, 206, QT_TRANSLATE_NOOP("QUENDRIL", "~High quality"));
    // How many encoders the run keeps going at once: 1 up to the cores.
    auto *encoders = new QSpinBox(page);
    setControlId(encoders, 213);
    // The lower limit of 1 keeps the range valid whatever idealThreadCount reports. With 8 threads
    // the range is 1 to 8.
    encoders->setRange(1, std::max(1, QThread::idealThreadCount()));
    // maximum() is the limit just set, so on 8 threads the box starts at 8.
    encoders->setValue(encoders->maximum());
    encoders->setToolTip(QCoreApplication::translate(
        "QUENDRIL", "How many files are encoded at the same time (up to the processor's cores)"));
    QLineEdit *mp3Dir = entryField(page, 208, 256);
    QLineEdit *custom = entryField(page, 210, 256);
    custom->setToolTip(QCoreApplication::translate("QUENDRIL", "Options of your own for the encoder's command line"));
    QToolButton *chooseMp3Dir =
        chooserButton(page, 216, QCoreApplication::translate("QUENDRIL", "Choose the MP3 directory"),
                      QCoreApplication::translate("QUENDRIL", "Choose the folder the encoded files are written to"));
    QCheckBox *removeAfter = checkBox(
        page, 211, QT_TRANSLATE_NOOP("QUENDRIL", "Deselect t~racks and remove WAV files from list after encoding"));
    QCheckBox *showToolWindows = checkBox(page, 214, QT_TRANSLATE_NOOP("QUENDRIL", "Sh~ow tool windows"));
    showToolWindows->setToolTip(
        QCoreApplication::translate("QUENDRIL", "Open the Tool output window when a run starts"));
    QCheckBox *id3v2Tag = checkBox(page, 215, QT_TRANSLATE_NOOP("QUENDRIL", "~ID3v2 tag"));
    QCheckBox *writeLogAndCue = checkBox(page, 217, QT_TRANSLATE_NOOP("QUENDRIL", "Write lo~g and cue sheet"));
    // translate() fills in only a count, and none is passed, so "%l" is shown to the user as it
    // stands.
    writeLogAndCue->setToolTip(QCoreApplication::translate(
        "QUENDRIL", "Write a rip log (%l.log) and a cue sheet (%l.cue) beside a disc's files"));
    QCheckBox *writePlaylist = checkBox(page, 218, QT_TRANSLATE_NOOP("QUENDRIL", "Write ~playlist"));
    writePlaylist->setToolTip(
        QCoreApplication::translate("QUENDRIL", "Write a playlist (%l.m3u8) of a disc's files beside them"));
    QCheckBox *replayGainTags = checkBox(page, 219, QT_TRANSLATE_NOOP("QUENDRIL", "Repla~yGain tags"));
    replayGainTags->setToolTip(QCoreApplication::translate(
        "QUENDRIL", "Measure each file's loudness and tag its ReplayGain track and album values"));
    QCheckBox *wavListAsAlbum = checkBox(page, 220, QT_TRANSLATE_NOOP("QUENDRIL", "WAV list as one album"));
    wavListAsAlbum->setToolTip(QCoreApplication::translate(
        "QUENDRIL", "Give the files of the WAV list ReplayGain album values, as one album"));
    QCheckBox *coverArt = checkBox(page, 221, QT_TRANSLATE_NOOP("QUENDRIL", "Co~ver art"));
    coverArt->setToolTip(QCoreApplication::translate(
        "QUENDRIL", "Fetch a MusicBrainz disc's front cover, embed it in the files and write it beside them"));

    QLabel *encoderLabel = label(page, 201, QT_TRANSLATE_NOOP("QUENDRIL", "~Encoder:"), encoder);
    QLabel *bitrateLabel = label(page, 203, QT_TRANSLATE_NOOP("QUENDRIL", "Bi~trate (kb/s):"), bitrate);
    QLabel *encodersLabel = label(page, 212, QT_TRANSLATE_NOOP("QUENDRIL", "Encoders ~at once:"), encoders);
    QLabel *mp3DirLabel = label(page, 207, QT_TRANSLATE_NOOP("QUENDRIL", "~MP3 directory:"), mp3Dir);
    QLabel *customLabel = label(page, 209, QT_TRANSLATE_NOOP("QUENDRIL", "C~ustom:"), custom);
    // Copies the text once, so these lines must come after the tool tips of the two fields are
    // set. A later change to a field's tool tip does not reach its label.
    encodersLabel->setToolTip(encoders->toolTip());
    customLabel->setToolTip(custom->toolTip());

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
    // A plain row adds to the current line of the grid, and row++ belongs to the last item of that
    // line. A widget added after the row++ lands one line lower, as do all that follow.
    int row = 0;
    layout->addWidget(encoderLabel, row, 0);
    // Spans columns 1 and 2 so that a wide box does not stretch column 1; AlignLeft stops it from
    // filling both.
    layout->addWidget(encoder, row++, 1, 1, 2, Qt::AlignLeft);
    layout->addWidget(bitrateLabel, row, 0);
    layout->addWidget(bitrate, row++, 1, 1, 2, Qt::AlignLeft);
    // What a disc's files get beside them and in their tags, in a column at
    // the right of the options.
    layout->addWidget(lowPriority, row, 1);
    layout->addWidget(writeLogAndCue, row++, 2);
    layout->addWidget(highQuality, row, 1);
    layout->addWidget(writePlaylist, row++, 2);
    layout->addWidget(encodersLabel, row, 0);
    layout->addWidget(encoders, row, 1, Qt::AlignLeft);
    layout->addWidget(coverArt, row++, 2);
    // An empty line of fixed height that sets the directory and custom fields apart from the
    // options above. The layout takes ownership of the spacer.
    layout->addItem(new QSpacerItem(0, gap), row++, 0);
    layout->addWidget(mp3DirLabel, row, 0);
    // The field and its button go in as one widget, which spans the same two columns as the custom
    // field below, so both lines end at the same right edge.
    layout->addWidget(withChooser(mp3Dir, chooseMp3Dir), row++, 1, 1, 2);
    layout->addWidget(customLabel, row, 0);
    layout->addWidget(custom, row++, 1, 1, 2);
    layout->addItem(new QSpacerItem(0, gap), row++, 0);
    layout->addWidget(removeAfter, row++, 0, 1, 3);
    // Starts in the label column and spans into column 1, so its long text does not have to fit
    // the width of the labels alone.
    layout->addWidget(id3v2Tag, row, 0, 1, 2);
    layout->addWidget(replayGainTags, row++, 2);
    layout->addWidget(showToolWindows, row, 0, 1, 2);
    layout->addWidget(wavListAsAlbum, row++, 2);
    // row is now 12, one past the last line used (0 to 11). This empty line takes the spare
    // height, which keeps the controls together at the top.
    layout->setRowStretch(row, 1);
    // Spare width goes to column 2, so whatever spans into it without an alignment grows with the
    // page.
    layout->setColumnStretch(2, 1);

    // The focus goes down the left side first, from encoder to showToolWindows, and then down the
    // right column from writeLogAndCue to wavListAsAlbum. This differs from the order in which the
    // controls were made.
    setTabChain({encoder, bitrate, lowPriority, highQuality, encoders, mp3Dir, chooseMp3Dir, custom, removeAfter,
                 id3v2Tag, showToolWindows, writeLogAndCue, writePlaylist, coverArt, replayGainTags, wavListAsAlbum});
    // The values are matched to the fields of Mp3PageControls by position, and this order is not
    // that of the tab chain: chooseMp3Dir follows showToolWindows and coverArt is last. Many
    // fields are QCheckBox pointers, so two of them swapped would still compile and connect the
    // wrong options.
    page->setControls(Mp3PageControls{encoder, bitrate, lowPriority, highQuality, encoders, mp3Dir, custom, removeAfter,
                                      id3v2Tag, showToolWindows, chooseMp3Dir, writeLogAndCue, writePlaylist,
                                      replayGainTags, wavListAsAlbum, coverArt});
    return page;
}
