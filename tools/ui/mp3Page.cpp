#include "tools/ui/mp3Page.h"

#include "core/profile.h"
#include "core/strings.h"
#include "ui/dialogs/controls.h"
#include "tools/mp3Bitrate.h"
#include "tools/toolDefinitions.h"
#include "ui/pages/controlId.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <vector>

namespace {

using namespace mp3page;

constexpr const char *kApplication = "MP3";
constexpr std::size_t kReadCapacity = 512; // string keys are read with 512 bytes
constexpr std::size_t kSavedChars = 511;

// The profile code's names for the shared box helpers.
QString entryText(const QComboBox *box)
{
    return boxText(box);
}

void setEntryText(QComboBox *box, const QString &text)
{
    setBoxText(box, text);
}

QString cutText(const QString &text)
{
    return QString::fromStdString(cutUtf8(text.toStdString(), kSavedChars));
}

// A stored bitrate whose leading number (as the bitrate is read: "192k" is
// 192) lies between the list's smallest and largest bitrate.
bool bitrateInListRange(const QString &text)
{
    constexpr int kMostDigits = 3;
    qsizetype digits = 0;
    while (digits < text.size() && digits <= kMostDigits && text[digits].isDigit() && text[digits].unicode() < 0x80)
        ++digits;
    if (digits == 0 || digits > kMostDigits)
        return false;
    const int kbps = text.left(digits).toInt();
    return kbps >= std::atoi(kBitrates[1]) && kbps <= std::atoi(kBitrates[std::size(kBitrates) - 1]);
}

} // namespace

namespace tools {

Mp3Page::Mp3Page(PageDialog &dialog, std::vector<EncoderEntry> encoders)
    : Page(dialog), encoders_(std::move(encoders)), encoderBox_(findControl<QComboBox>(&dialog, kEncoderBox)),
      bitrateBox_(findControl<QComboBox>(&dialog, kBitrateBox)),
      lowPriority_(findControl<QCheckBox>(&dialog, kLowPriority)),
      highQuality_(findControl<QCheckBox>(&dialog, kHighQuality)),
      mp3Directory_(findControl<QLineEdit>(&dialog, kMp3Directory)), custom_(findControl<QLineEdit>(&dialog, kCustom)),
      removeDeselect_(findControl<QCheckBox>(&dialog, kRemoveDeselect)),
      encodersAtOnce_(findControl<QSpinBox>(&dialog, kEncodersAtOnce)),
      showToolWindows_(findControl<QCheckBox>(&dialog, kShowToolWindows)),
      id3v2Tag_(findControl<QCheckBox>(&dialog, kId3v2Tag))
{
    if (!encoderBox_ || !bitrateBox_ || !lowPriority_ || !highQuality_ || !mp3Directory_ || !custom_ ||
        !removeDeselect_ || !showToolWindows_) {
        encoderBox_ = nullptr;
        return;
    }
    connect(bitrateBox_, &QComboBox::editTextChanged, this, &Mp3Page::bitrateEdited);
    connect(encoderBox_, &QComboBox::currentTextChanged, this, &Mp3Page::encoderEdited);
    connect(encoderBox_, &QComboBox::editTextChanged, this, &Mp3Page::encoderEdited);
}

Mp3Page::~Mp3Page() = default;

void Mp3Page::load()
{
    if (!encoderBox_)
        return;
    {
        // Filling the box is no change the lists need to hear of.
        const QSignalBlocker quiet(this);
        // "Default" shows in the user's language; the profile and the
        // bitrate keep the designed word.
        for (const char *text : kBitrates)
            bitrateBox_->addItem(text == kBitrates[0] ? defaultBitrateText() : QString::fromLatin1(text));
        bitrateBox_->setCurrentIndex(kDefaultBitrateIndex);

        for (const EncoderEntry &entry : encoders_)
            encoderBox_->addItem(QString::fromUtf8(entry.encoderid.c_str()));
        if (encoderBox_->count() > 0)
            encoderBox_->setCurrentIndex(0);

        lowPriority_->setChecked(true);
        if (encodersAtOnce_)
            encodersAtOnce_->setValue(encodersAtOnce_->maximum());
        showToolWindows_->setChecked(true);
        if (id3v2Tag_)
            id3v2Tag_->setChecked(true);
        loadProfile();
    }
    toldSizeRatio_ = sizeRatio();
    emit sizeRatioChanged(toldSizeRatio_);
    emit bitrateChanged(bitrate());
}

void Mp3Page::save()
{
    if (encoderBox_)
        saveProfile();
}

QString Mp3Page::encoder() const
{
    return encoderBox_ ? entryText(encoderBox_) : QString();
}

QString Mp3Page::bitrateText() const
{
    if (!encoderBox_)
        return QString();
    const QString text = entryText(bitrateBox_);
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
    return encoderBox_ && lowPriority_->isChecked();
}

bool Mp3Page::highQuality() const
{
    return encoderBox_ && highQuality_->isChecked();
}

QString Mp3Page::mp3Directory() const
{
    return encoderBox_ ? mp3Directory_->text() : QString();
}

QString Mp3Page::encoderOptions() const
{
    return encoderBox_ ? custom_->text() : QString();
}

bool Mp3Page::removeAfterEncoding() const
{
    return encoderBox_ && removeDeselect_->isChecked();
}

int Mp3Page::encodersAtOnce() const
{
    return encoderBox_ && encodersAtOnce_ ? encodersAtOnce_->value() : 1;
}

bool Mp3Page::id3v2Tag() const
{
    return !encoderBox_ || !id3v2Tag_ || id3v2Tag_->isChecked();
}

bool Mp3Page::showToolWindows() const
{
    return !encoderBox_ || showToolWindows_->isChecked();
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

void Mp3Page::loadText(const Profile &profile, const char *key, const std::function<void(const QString &)> &apply)
{
    const QString text = profile.readText(kApplication, key, kReadCapacity - 1);
    if (!text.isEmpty())
        apply(text);
}

void Mp3Page::loadFlag(const Profile &profile, const char *key, QCheckBox *box)
{
    box->setChecked(profile.readBool(kApplication, key, box->isChecked()));
}

void Mp3Page::loadProfile()
{
    const Profile profile;
    if (!profile)
        return;
    loadText(profile, "Encoder", [this](const QString &t) { setEntryText(encoderBox_, t); });
    // A bitrate outside the list's range leaves the box at its default.
    loadText(profile, "Bitrate", [this](const QString &t) {
        if (t == QLatin1String(kBitrates[0]))
            setEntryText(bitrateBox_, defaultBitrateText());
        else if (bitrateInListRange(t))
            setEntryText(bitrateBox_, t);
    });
    loadFlag(profile, "HighQuality", highQuality_);
    loadFlag(profile, "LowPriority", lowPriority_);
    loadText(profile, "MP3Dir", [this](const QString &t) { mp3Directory_->setText(t); });
    loadText(profile, "Custom", [this](const QString &t) { custom_->setText(t); });
    loadFlag(profile, "RemoveDeSelect", removeDeselect_);
    if (encodersAtOnce_)
        encodersAtOnce_->setValue(profile.readInt(kApplication, "Encoders", encodersAtOnce_->minimum(),
                                                  encodersAtOnce_->maximum(), encodersAtOnce_->value()));
    loadFlag(profile, "ShowToolWindows", showToolWindows_);
    if (id3v2Tag_)
        loadFlag(profile, "ID3v2", id3v2Tag_);
}

void Mp3Page::saveProfile()
{
    Profile profile;
    if (!profile)
        return;
    profile.writeText(kApplication, "Encoder", cutText(entryText(encoderBox_)));
    profile.writeText(kApplication, "Bitrate", cutText(bitrateText()));
    profile.writeBool(kApplication, "HighQuality", highQuality_->isChecked());
    profile.writeBool(kApplication, "LowPriority", lowPriority_->isChecked());
    profile.writeText(kApplication, "MP3Dir", cutText(mp3Directory_->text()));
    profile.writeText(kApplication, "Custom", cutText(custom_->text()));
    profile.writeBool(kApplication, "RemoveDeSelect", removeDeselect_->isChecked());
    if (encodersAtOnce_)
        profile.writeInt(kApplication, "Encoders", encodersAtOnce_->value());
    profile.writeBool(kApplication, "ShowToolWindows", showToolWindows_->isChecked());
    if (id3v2Tag_)
        profile.writeBool(kApplication, "ID3v2", id3v2Tag_->isChecked());
}

} // namespace tools
