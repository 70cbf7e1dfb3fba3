#include "app/conversionControl.h"

#include "cd/trackRecord.h"
#include "core/controlId.h"
#include "core/report.h"
#include "core/shared.h"
#include "resources/controls.h"
#include "tools/toolLists.h"
#include "ui/lists/listWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace {

// Controls Convert reads. MP3 page (dialog 200):
constexpr int kEncoderBox = 202;
constexpr int kBitrateBox = 204;
constexpr int kLowPriority = 205;
constexpr int kHighQuality = 206;
constexpr int kMp3Directory = 208;
constexpr int kEncoderOptions = 210;
constexpr int kRemoveDeselect = 211;
// CD page (dialog 100):
constexpr int kTrackList = 101;
constexpr int kDriveBox = 115;
constexpr int kGrabberBox = 117;
constexpr int kSuperGrab = 118;
constexpr int kTempDirectory = 120;
constexpr int kGrabberOptions = 122;
// WAV page (dialog 300):
constexpr int kWavList = 32776;

QWidget *page(PageRow row)
{
    return pageTable[row].window;
}

std::string controlText(PageRow row, int id)
{
    QWidget *window = page(row);
    if (!window)
        return {};
    QObject *control = findControlObject(window, id);
    if (const auto *list = qobject_cast<const DropDownList *>(control))
        return list->entryText().toStdString();
    if (const auto *box = qobject_cast<const QComboBox *>(control))
        return box->currentText().toStdString();
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text().toStdString();
    return {};
}

bool checked(PageRow row, int id)
{
    const QWidget *window = page(row);
    const auto *box = window ? findControl<QCheckBox>(window, id) : nullptr;
    return box && box->isChecked();
}

ListWidget *list(PageRow row, int id)
{
    const QWidget *window = page(row);
    return window ? findControl<ListWidget>(window, id) : nullptr;
}

// Taken whole: a text longer than the run allows is refused at Convert, never
// cut into another directory or another option.
std::string field(PageRow row, int id)
{
    return controlText(row, id);
}

// A directory field with "/" appended when it is not empty and does not end
// in one.
std::string directory(PageRow row, int id)
{
    std::string text = field(row, id);
    if (!text.empty() && text.back() != '/')
        text += '/';
    return text;
}

// The leading decimal digits of the bitrate text; "Default" gives 0.
int bitrateOf(const std::string &text)
{
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    }
    return int(value);
}

std::string trimmed(const std::string &text)
{
    return QString::fromStdString(text).trimmed().toStdString();
}

ListRecord *trackRecord(std::uint32_t trackNumber)
{
    ListWidget *tracks = list(CdPage, kTrackList);
    if (!tracks)
        return nullptr;
    for (ListRecord *record = tracks->firstRecord(); record; record = tracks->nextRecord(record)) {
        const TrackRecord *fields = record->fields<TrackRecord>();
        if (fields && fields->trackNumber == trackNumber)
            return record;
    }
    return nullptr;
}

} // namespace

// The run's view of the lists, looked up at every step.
class ConversionControl::PageEnvironment final : public conversion::RunEnvironment {
public:
    bool findTrack(std::uint32_t trackNumber, TrackRecord &record, std::string &fileName) override
    {
        const ListRecord *found = trackRecord(trackNumber);
        if (!found)
            return false;
        record = *found->fields<TrackRecord>();
        fileName = found->text.toStdString();
        return true;
    }

    void deselectTrack(std::uint32_t trackNumber) override
    {
        if (ListRecord *found = trackRecord(trackNumber))
            list(CdPage, kTrackList)->setEmphasis(found, CRA_SELECTED, false);
    }

    void removeWavRecord(const std::string &text) override
    {
        ListWidget *wavList = list(WavPage, kWavList);
        if (!wavList)
            return;
        const QString wanted = QString::fromStdString(text);
        for (ListRecord *record = wavList->firstRecord(); record; record = wavList->nextRecord(record)) {
            if (record->text == wanted) {
                wavList->removeRecord(record);
                return;
            }
        }
    }
};

std::vector<std::string> recordTexts(const ListWidget &list)
{
    std::vector<std::string> texts;
    for (const ListRecord *record = list.firstRecord(); record; record = list.nextRecord(record))
        texts.push_back(record->text.toStdString());
    return texts;
}

conversion::ConversionSettings settingsFromPages(const ToolLists &tools)
{
    conversion::ConversionSettings settings;
    settings.highQuality = checked(Mp3Page, kHighQuality);
    settings.lowPriority = checked(Mp3Page, kLowPriority);
    settings.mp3Directory = directory(Mp3Page, kMp3Directory);
    settings.encoderOptions = field(Mp3Page, kEncoderOptions);
    if (const EncoderEntry *encoder = tools.findEncoder(controlText(Mp3Page, kEncoderBox)))
        settings.encoder = *encoder;
    else
        showError("No valid Encoder chosen.");

    settings.bitrate = bitrateOf(controlText(Mp3Page, kBitrateBox));
    settings.removeAfterEncoding = checked(Mp3Page, kRemoveDeselect);
    settings.tempDirectory = directory(CdPage, kTempDirectory);
    settings.grabberOptions = field(CdPage, kGrabberOptions);
    settings.drive = trimmed(controlText(CdPage, kDriveBox));
    if (const GrabberEntry *grabber = tools.findGrabber(controlText(CdPage, kGrabberBox)))
        settings.grabber = *grabber;
    else
        showError("No valid Grabber chosen.");

    if (const ListWidget *tracks = list(CdPage, kTrackList)) {
        for (const ListRecord *record = tracks->nextRecordWithEmphasis(nullptr, CRA_SELECTED); record;
             record = tracks->nextRecordWithEmphasis(record, CRA_SELECTED)) {
            if (const TrackRecord *fields = record->fields<TrackRecord>())
                settings.trackNumbers.push_back(fields->trackNumber);
        }
    }
    settings.superGrab = checked(CdPage, kSuperGrab);
    if (const ListWidget *wavList = list(WavPage, kWavList))
        settings.wavQueue = recordTexts(*wavList);
    return settings;
}

ConversionControl::ConversionControl(Launcher &launcher, const ToolLists &tools)
    : tools_(tools), environment_(std::make_unique<PageEnvironment>()), job_(launcher)
{
}

void ConversionControl::begin()
{
    job_.begin(settingsFromPages(tools_), *environment_);
}
