/*
 * Ties the MP3 page's controls to a settings struct, to the profile and to two signals the rest of
 * the program listens to. The controls themselves are the state: the getters read them directly,
 * and settings and setSettings copy them out and in as a whole. On load the boxes are filled
 * first, then the stored choice is applied over them, and the bitrate and size ratio are told once
 * at the end. Later edits of the encoder or bitrate box go through slots that pass the change on.
 * On a dialog without these controls, load and save do nothing.
 */
#include "tools/ui/mp3Page.h"

#include "core/profile.h"
#include "tools/mp3Bitrate.h"
#include "tools/toolDefinitions.h"
#include "ui/dialogs/controls.h"
#include "ui/dialogs/pathChooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <vector>

namespace {

using namespace mp3page;

const Mp3PageControls &controlsOf(const PageDialog &dialog)
{
    // Static, so the reference handed back stays valid after the return; the constructor copies it
    // into ui_.
    static const Mp3PageControls none;
    const auto *controls = dialog.controls<Mp3PageControls>();
    return controls ? *controls : none;
}

} // namespace

namespace tools {

// Whether the dialog has the controls is asked separately, because ui_ is a copy either way and
// cannot tell.
Mp3Page::Mp3Page(PageDialog &dialog, std::vector<EncoderEntry> encoders)
    : Page(dialog), encoders_(std::move(encoders)), ui_(controlsOf(dialog)),
      hasControls_(dialog.controls<Mp3PageControls>() != nullptr), chooser_(makeSystemPathChooser())
{
    if (!hasControls_)
        return;
    connect(ui_.chooseMp3Directory, &QToolButton::clicked, this, &Mp3Page::chooseMp3Directory);
    connect(ui_.bitrate, &QComboBox::editTextChanged, this, &Mp3Page::bitrateEdited);
    // Both signals lead to the same slot, so one change may run it twice; the second run finds the
    // size ratio already told and emits nothing.
    connect(ui_.encoder, &QComboBox::currentTextChanged, this, &Mp3Page::encoderEdited);
    connect(ui_.encoder, &QComboBox::editTextChanged, this, &Mp3Page::encoderEdited);
}

// Defined here, where PathChooser is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to delete it.
Mp3Page::~Mp3Page() = default;

void Mp3Page::load()
{
    if (!hasControls_)
        return;
    {
        // Filling the box is no change the lists need to hear of.
        const QSignalBlocker quiet(this);
        // "Default" shows in the user's language; the profile and the
        // bitrate keep the designed word.
        for (const char *text : kBitrates)
            ui_.bitrate->addItem(text == kBitrates[0] ? defaultBitrateText() : QString::fromLatin1(text));
        ui_.bitrate->setCurrentIndex(kDefaultBitrateIndex);

        for (const EncoderEntry &entry : encoders_)
            ui_.encoder->addItem(QString::fromUtf8(entry.encoderid.c_str()));
        if (ui_.encoder->count() > 0)
            ui_.encoder->setCurrentIndex(0);

        // Seeds what the page shows if no profile can be opened: the first encoder of the list and
        // the highest count the spin box allows.
        Mp3Settings stored;
        stored.encoder = boxText(ui_.encoder);
        stored.encodersAtOnce = ui_.encodersAtOnce->maximum();
        const Profile profile;
        if (profile)
            loadMp3Settings(profile, stored);
        setSettings(stored);
    }
    enableBitrate();
    // Sent after the block above, since inside it the page's own signals are held back. Setting
    // toldSizeRatio_ to 0 or more also lets encoderEdited report changes from now on.
    toldSizeRatio_ = sizeRatio();
    emit sizeRatioChanged(toldSizeRatio_);
    emit bitrateChanged(bitrate());
}

void Mp3Page::save()
{
    // Without controls nothing is written, so defaults cannot overwrite what the profile holds.
    if (!hasControls_)
        return;
    Profile profile;
    if (profile)
        saveMp3Settings(profile, settings());
}

Mp3Settings Mp3Page::settings() const
{
    Mp3Settings settings;
    if (!hasControls_)
        return settings;
    settings.encoder = boxText(ui_.encoder);
    // Taken through bitrateText, so the struct carries the designed word for "Default" and not its
    // translation.
    settings.bitrate = bitrateText();
    settings.highQuality = ui_.highQuality->isChecked();
    settings.lowPriority = ui_.lowPriority->isChecked();
    settings.mp3Directory = ui_.mp3Directory->text();
    settings.custom = ui_.custom->text();
    settings.removeDeselect = ui_.removeDeselect->isChecked();
    settings.encodersAtOnce = ui_.encodersAtOnce->value();
    settings.showToolWindows = ui_.showToolWindows->isChecked();
    settings.id3v2Tag = ui_.id3v2Tag->isChecked();
    settings.writeLogAndCue = ui_.writeLogAndCue->isChecked();
    settings.writePlaylist = ui_.writePlaylist->isChecked();
    settings.replayGainTags = ui_.replayGainTags->isChecked();
    settings.wavListAsAlbum = ui_.wavListAsAlbum->isChecked();
    settings.coverArt = ui_.coverArt->isChecked();
    return settings;
}

// A text the box shows already stays as it is: setting the same text again
// would forget which item is chosen.
void Mp3Page::setSettings(const Mp3Settings &settings)
{
    if (!hasControls_)
        return;
    if (boxText(ui_.encoder) != settings.encoder)
        setBoxText(ui_.encoder, settings.encoder);
    // The reverse of bitrateText: the designed word becomes the one the box shows in the user's
    // language.
    const QString bitrate = settings.bitrate == QLatin1String(kBitrates[0]) ? defaultBitrateText() : settings.bitrate;
    if (boxText(ui_.bitrate) != bitrate)
        setBoxText(ui_.bitrate, bitrate);
    ui_.highQuality->setChecked(settings.highQuality);
    ui_.lowPriority->setChecked(settings.lowPriority);
    ui_.mp3Directory->setText(settings.mp3Directory);
    ui_.custom->setText(settings.custom);
    ui_.removeDeselect->setChecked(settings.removeDeselect);
    // The spin box limits the value to its own range: with a maximum of 8, a stored 12 shows as 8,
    // and settings then returns 8.
    ui_.encodersAtOnce->setValue(settings.encodersAtOnce);
    ui_.showToolWindows->setChecked(settings.showToolWindows);
    ui_.id3v2Tag->setChecked(settings.id3v2Tag);
    ui_.writeLogAndCue->setChecked(settings.writeLogAndCue);
    ui_.writePlaylist->setChecked(settings.writePlaylist);
    ui_.replayGainTags->setChecked(settings.replayGainTags);
    ui_.wavListAsAlbum->setChecked(settings.wavListAsAlbum);
    ui_.coverArt->setChecked(settings.coverArt);
    enableBitrate();
}

// Without its controls the page tells the defaults.
bool Mp3Page::writeLogAndCue() const
{
    return hasControls_ ? ui_.writeLogAndCue->isChecked() : Mp3Settings{}.writeLogAndCue;
}

bool Mp3Page::writePlaylist() const
{
    return hasControls_ ? ui_.writePlaylist->isChecked() : Mp3Settings{}.writePlaylist;
}

bool Mp3Page::replayGainTags() const
{
    return hasControls_ ? ui_.replayGainTags->isChecked() : Mp3Settings{}.replayGainTags;
}

bool Mp3Page::wavListAsAlbum() const
{
    return hasControls_ ? ui_.wavListAsAlbum->isChecked() : Mp3Settings{}.wavListAsAlbum;
}

bool Mp3Page::coverArt() const
{
    return hasControls_ ? ui_.coverArt->isChecked() : Mp3Settings{}.coverArt;
}

void Mp3Page::setPathChooser(std::unique_ptr<PathChooser> chooser)
{
    // A null chooser is ignored, so the one in use stays.
    if (chooser)
        chooser_ = std::move(chooser);
}

void Mp3Page::chooseMp3Directory()
{
    const QString current = mp3Directory();
    // The dialog opens at the directory in the field if it still exists, else at the home
    // directory.
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : QDir::homePath();
    QString folder = chooser_->chooseDirectory(&dialog(), tr("Choose the MP3 directory"), start);
    // An empty answer means nothing was chosen, and the field keeps its text.
    if (folder.isEmpty())
        return;
    // The field gets a directory with its closing slash: "/music" becomes "/music/", while "/"
    // stays as it is.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    ui_.mp3Directory->setText(folder);
}

// An encoder the tool file does not list (a saved choice no longer offered)
// may take one.
bool Mp3Page::encoderTakesBitrate() const
{
    // The first entry with exactly this id decides: an empty encoderbitrate means the encoder
    // takes none, which disables the bitrate box.
    const std::string id = encoder().toStdString();
    for (const EncoderEntry &entry : encoders_)
        if (entry.encoderid == id)
            return !entry.encoderbitrate.empty();
    return true;
}

void Mp3Page::enableBitrate()
{
    if (hasControls_)
        ui_.bitrate->setEnabled(encoderTakesBitrate());
}

QString Mp3Page::encoder() const
{
    return boxText(ui_.encoder);
}

QString Mp3Page::bitrateText() const
{
    if (!hasControls_)
        return QString();
    // Turns the translated word back into the designed one; other text passes unchanged.
    const QString text = boxText(ui_.bitrate);
    return text == defaultBitrateText() ? QString::fromLatin1(kBitrates[0]) : text;
}

QString Mp3Page::defaultBitrateText()
{
    return tr("Default");
}

std::uint16_t Mp3Page::bitrate() const
{
    // Parses the result of bitrateText rather than the box's own text, so a translated "Default"
    // is recognised.
    return bitrateFromText(bitrateText().toStdString());
}

bool Mp3Page::lowPriority() const
{
    return hasControls_ && ui_.lowPriority->isChecked();
}

bool Mp3Page::highQuality() const
{
    return hasControls_ && ui_.highQuality->isChecked();
}

QString Mp3Page::mp3Directory() const
{
    return hasControls_ ? ui_.mp3Directory->text() : QString();
}

QString Mp3Page::encoderOptions() const
{
    return hasControls_ ? ui_.custom->text() : QString();
}

bool Mp3Page::removeAfterEncoding() const
{
    return hasControls_ && ui_.removeDeselect->isChecked();
}

// Without its controls the page runs one encoder at a time.
int Mp3Page::encodersAtOnce() const
{
    return hasControls_ ? ui_.encodersAtOnce->value() : 1;
}

bool Mp3Page::id3v2Tag() const
{
    // Reads as on without controls, unlike lowPriority and highQuality, which read as off.
    return !hasControls_ || ui_.id3v2Tag->isChecked();
}

bool Mp3Page::showToolWindows() const
{
    return hasControls_ ? ui_.showToolWindows->isChecked() : Mp3Settings{}.showToolWindows;
}

double Mp3Page::sizeRatio() const
{
    const std::string id = encoder().toStdString();
    for (const EncoderEntry &entry : encoders_) {
        // A zero or negative ratio counts as 0. The result is therefore never negative, which
        // leaves -1 in toldSizeRatio_ free to mean that nothing has been told yet.
        if (entry.encoderid == id)
            return entry.encodersizeratio > 0 ? entry.encodersizeratio : 0;
    }
    return 0;
}

void Mp3Page::encoderEdited()
{
    // Comes before the early returns, so the bitrate box follows the encoder even while load holds
    // the signals back.
    enableBitrate();
    // Only a change of the rule is news; filling the box at load is told there.
    if (toldSizeRatio_ < 0 || signalsBlocked())
        return;
    const double ratio = sizeRatio();
    // An exact comparison is enough, as both values come unchanged from the same list. Going from
    // one encoder with ratio 0 to another tells nothing; going from 0 to 0.6 tells 0.6 once.
    if (ratio == toldSizeRatio_)
        return;
    toldSizeRatio_ = ratio;
    emit sizeRatioChanged(ratio);
}

void Mp3Page::bitrateEdited(const QString &text)
{
    // Runs at each change of the box's text, half-typed entries included; while load fills the box
    // the page's signals are blocked and this reaches no one.
    emit bitrateChanged(bitrateFromText(text.toStdString()));
}

} // namespace tools
