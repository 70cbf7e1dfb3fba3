#include "tools/ui/mp3Page.h"

#include "core/profile.h"
#include "tools/mp3Bitrate.h"
#include "tools/toolDefinitions.h"
#include "ui/dialogs/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <vector>

namespace {

using namespace mp3page;

const Mp3PageControls &controlsOf(const PageDialog &dialog)
{
    static const Mp3PageControls none;
    const auto *controls = dialog.controls<Mp3PageControls>();
    return controls ? *controls : none;
}

} // namespace

namespace tools {

Mp3Page::Mp3Page(PageDialog &dialog, std::vector<EncoderEntry> encoders)
    : Page(dialog), encoders_(std::move(encoders)), ui_(controlsOf(dialog)),
      hasControls_(dialog.controls<Mp3PageControls>() != nullptr)
{
    if (!hasControls_)
        return;
    connect(ui_.bitrate, &QComboBox::editTextChanged, this, &Mp3Page::bitrateEdited);
    connect(ui_.encoder, &QComboBox::currentTextChanged, this, &Mp3Page::encoderEdited);
    connect(ui_.encoder, &QComboBox::editTextChanged, this, &Mp3Page::encoderEdited);
}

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

        Mp3Settings stored;
        stored.encoder = boxText(ui_.encoder);
        stored.encodersAtOnce = ui_.encodersAtOnce->maximum();
        const Profile profile;
        if (profile)
            loadMp3Settings(profile, stored);
        setSettings(stored);
    }
    toldSizeRatio_ = sizeRatio();
    emit sizeRatioChanged(toldSizeRatio_);
    emit bitrateChanged(bitrate());
}

void Mp3Page::save()
{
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
    settings.bitrate = bitrateText();
    settings.highQuality = ui_.highQuality->isChecked();
    settings.lowPriority = ui_.lowPriority->isChecked();
    settings.mp3Directory = ui_.mp3Directory->text();
    settings.custom = ui_.custom->text();
    settings.removeDeselect = ui_.removeDeselect->isChecked();
    settings.encodersAtOnce = ui_.encodersAtOnce->value();
    settings.showToolWindows = ui_.showToolWindows->isChecked();
    settings.id3v2Tag = ui_.id3v2Tag->isChecked();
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
    const QString bitrate = settings.bitrate == QLatin1String(kBitrates[0]) ? defaultBitrateText() : settings.bitrate;
    if (boxText(ui_.bitrate) != bitrate)
        setBoxText(ui_.bitrate, bitrate);
    ui_.highQuality->setChecked(settings.highQuality);
    ui_.lowPriority->setChecked(settings.lowPriority);
    ui_.mp3Directory->setText(settings.mp3Directory);
    ui_.custom->setText(settings.custom);
    ui_.removeDeselect->setChecked(settings.removeDeselect);
    ui_.encodersAtOnce->setValue(settings.encodersAtOnce);
    ui_.showToolWindows->setChecked(settings.showToolWindows);
    ui_.id3v2Tag->setChecked(settings.id3v2Tag);
}

QString Mp3Page::encoder() const
{
    return boxText(ui_.encoder);
}

QString Mp3Page::bitrateText() const
{
    if (!hasControls_)
        return QString();
    const QString text = boxText(ui_.bitrate);
    return text == defaultBitrateText() ? QString::fromLatin1(kBitrates[0]) : text;
}

QString Mp3Page::defaultBitrateText()
{
    return tr("Default");
}

std::uint16_t Mp3Page::bitrate() const
{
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
        if (entry.encoderid == id)
            return entry.encodersizeratio > 0 ? entry.encodersizeratio : 0;
    }
    return 0;
}

void Mp3Page::encoderEdited()
{
    // Only a change of the rule is news; filling the box at load is told there.
    if (toldSizeRatio_ < 0 || signalsBlocked())
        return;
    const double ratio = sizeRatio();
    if (ratio == toldSizeRatio_)
        return;
    toldSizeRatio_ = ratio;
    emit sizeRatioChanged(ratio);
}

void Mp3Page::bitrateEdited(const QString &text)
{
    emit bitrateChanged(bitrateFromText(text.toStdString()));
}

} // namespace tools
