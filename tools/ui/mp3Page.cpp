#include "tools/ui/mp3Page.h"

#include "core/controlId.h"
#include "core/profile.h"
#include "core/strings.h"
#include "resources/controls.h"
#include "tools/mp3Bitrate.h"
#include "tools/toolDefinitions.h"
#include "tools/toolLists.h"
#include "ui/pages/pageDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <vector>

namespace {

using namespace mp3page;

constexpr const char *kApplication = "MP3";
constexpr std::size_t kReadCapacity = 512; // string keys are read with 512 bytes
constexpr std::size_t kSavedChars = 511;

// The text of a combination box's entry field: a drop-down list may show a
// text that is none of its items (a saved id no longer in the tool file).
QString entryText(const QComboBox *box)
{
    if (const auto *list = qobject_cast<const DropDownList *>(box))
        return list->entryText();
    return box->currentText();
}

void setEntryText(QComboBox *box, const QString &text)
{
    if (auto *list = qobject_cast<DropDownList *>(box))
        list->setEntryText(text);
    else
        box->setEditText(text);
}

QString cutText(const QString &text)
{
    return QString::fromStdString(cutUtf8(text.toStdString(), kSavedChars));
}

class Mp3Page final : public PageProcedure {
public:
    void initDialog(PageDialog &page) override
    {
        encoderBox_ = findControl<QComboBox>(&page, kEncoderBox);
        bitrateBox_ = findControl<QComboBox>(&page, kBitrateBox);
        lowPriority_ = findControl<QCheckBox>(&page, kLowPriority);
        highQuality_ = findControl<QCheckBox>(&page, kHighQuality);
        mp3Directory_ = findControl<QLineEdit>(&page, kMp3Directory);
        custom_ = findControl<QLineEdit>(&page, kCustom);
        removeDeselect_ = findControl<QCheckBox>(&page, kRemoveDeselect);
        if (!encoderBox_ || !bitrateBox_ || !lowPriority_ || !highQuality_ || !mp3Directory_ || !custom_ ||
            !removeDeselect_)
            return;

        for (const char *text : kBitrates)
            bitrateBox_->addItem(QString::fromLatin1(text));
        bitrateBox_->setCurrentIndex(kDefaultBitrateIndex);

        encoderList = readEncoderDefinitions();
        for (const EncoderEntry &entry : encoderList)
            encoderBox_->addItem(QString::fromUtf8(entry.encoderid.c_str()));
        if (encoderBox_->count() > 0)
            encoderBox_->setCurrentIndex(0);

        lowPriority_->setChecked(true);
        load();
        publishBitrateText(entryText(bitrateBox_));
    }

    void closePage(PageDialog &) override
    {
        encoderList.clear();
        if (encoderBox_)
            save();
    }

    void control(PageDialog &, int id, int code, void *) override
    {
        if (id == kBitrateBox && code == notify::CBN_EFCHANGE && bitrateBox_) {
            publishBitrateText(entryText(bitrateBox_));
            raiseBitrateGeneration();
        }
    }

private:
    static void loadText(const Profile &profile, const char *key, const std::function<void(const QString &)> &apply)
    {
        const QString text = profile.readText(kApplication, key, kReadCapacity - 1);
        if (!text.isEmpty())
            apply(text);
    }

    static void loadFlag(const Profile &profile, const char *key, QCheckBox *box)
    {
        box->setChecked(profile.readBool(kApplication, key, box->isChecked()));
    }

    void load()
    {
        const Profile profile;
        if (!profile)
            return;
        loadText(profile, "Encoder", [this](const QString &t) { setEntryText(encoderBox_, t); });
        loadText(profile, "Bitrate", [this](const QString &t) { setEntryText(bitrateBox_, t); });
        loadFlag(profile, "HighQuality", highQuality_);
        loadFlag(profile, "LowPriority", lowPriority_);
        loadText(profile, "MP3Dir", [this](const QString &t) { mp3Directory_->setText(t); });
        loadText(profile, "Custom", [this](const QString &t) { custom_->setText(t); });
        loadFlag(profile, "RemoveDeSelect", removeDeselect_);
    }

    void save()
    {
        Profile profile;
        if (!profile)
            return;
        profile.writeText(kApplication, "Encoder", cutText(entryText(encoderBox_)));
        profile.writeText(kApplication, "Bitrate", cutText(entryText(bitrateBox_)));
        profile.writeBool(kApplication, "HighQuality", highQuality_->isChecked());
        profile.writeBool(kApplication, "LowPriority", lowPriority_->isChecked());
        profile.writeText(kApplication, "MP3Dir", cutText(mp3Directory_->text()));
        profile.writeText(kApplication, "Custom", cutText(custom_->text()));
        profile.writeBool(kApplication, "RemoveDeSelect", removeDeselect_->isChecked());
    }

    QComboBox *encoderBox_ = nullptr;
    QComboBox *bitrateBox_ = nullptr;
    QCheckBox *lowPriority_ = nullptr;
    QCheckBox *highQuality_ = nullptr;
    QLineEdit *mp3Directory_ = nullptr;
    QLineEdit *custom_ = nullptr;
    QCheckBox *removeDeselect_ = nullptr;
};

} // namespace

std::unique_ptr<PageProcedure> makeMp3Page()
{
    return std::make_unique<Mp3Page>();
}
