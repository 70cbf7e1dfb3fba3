/*
 * Connects one conversion job to the notebook's pages. beginConversion copies the control values
 * into a settings snapshot and hands it to the job, and advanceConversion passes on each program
 * end. While the run goes on, the job reaches the track and WAV lists through PageEnvironment,
 * which finds records by number or text at each call and so holds no record pointers between
 * steps. The job and the environment are single objects shared by all the functions here, so a
 * later call continues what an earlier one began.
 */
#include "app/run/conversion.h"

#include "app/run/conversionJob.h"
#include "app/run/recordTexts.h"
#include "cd/trackRecord.h"
#include "core/messages.h"
#include "core/report.h"
#include "core/shared.h"
#include "resources/controls.h"
#include "tools/toolLists.h"
#include "ui/lists/listWidget.h"
#include "ui/pages/controlId.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <climits>

namespace conversion {

namespace {

// Controls the run reads. MP3 page (dialog 200):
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

// Null while the row has no window, so callers test the result before they look for a control.
QWidget *page(PageRow row)
{
    return pageTable[row].window;
}

// Reads a control's text by trying its possible types in turn. A missing page, a missing control
// and a control of another type all give an empty text, since a cast of null is null too.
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

// A missing page or check box counts as not checked.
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
    // File names are appended directly to this text: "/tmp" becomes "/tmp/", "/tmp/" stays as it
    // is, and an empty field stays empty instead of turning into the root directory.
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
        // "192 kbit" runs through 1, 19 and 192 and stops at the space. Capping at every digit
        // keeps the product within long long and the final cast to int in range, however many
        // digits are typed.
        value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    }
    return int(value);
}

std::string trimmed(const std::string &text)
{
    return QString::fromStdString(text).trimmed().toStdString();
}

// The run's view of the pages, looked up at every step.
class PageEnvironment final : public RunEnvironment {
public:
    void setClient(QWidget *client) { client_ = client; }

    bool findTrack(std::uint32_t trackNumber, TrackRecord &record, std::string &fileName) override
    {
        const ListRecord *found = trackRecord(trackNumber);
        if (!found)
            return false;
        // The fields can't be null here, because trackRecord passes over records without them. The
        // caller gets a copy that stays valid if the record is removed.
        record = *found->fields<TrackRecord>();
        fileName = found->text.toStdString();
        return true;
    }

    void deselectTrack(std::uint32_t trackNumber) override
    {
        // A track that has left the list is ignored. Otherwise the list exists, as the record was
        // just found in it.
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
                // Return at once, because the loop could not ask for the successor of a removed
                // record. Of several records with the same text, the first one goes.
                wavList->removeRecord(record);
                return;
            }
        }
    }

    void postRunFinished() override
    {
        // The client may have been destroyed during the run; the QPointer is null then and nothing
        // is posted.
        if (client_)
            postCommand(client_, msg::runFinishedCommand);
    }

    QObject *notificationWindow() override { return client_; }

private:
    // Walks the list from its start and returns the first record with this track number, or
    // nullptr when the page, the list or the track is missing.
    static ListRecord *trackRecord(std::uint32_t trackNumber)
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

    QPointer<QWidget> client_;
};

ConversionJob job;
PageEnvironment environment;

// Copies the first entry whose id equals the text, so later changes to the list don't reach a
// running job. Without a match the snapshot is a default entry, never one left from before.
template <typename Entry, typename Id>
bool findEntry(const std::vector<Entry> &entries, const std::string &text, Id id, Entry &snapshot)
{
    snapshot = Entry{};
    for (const Entry &entry : entries) {
        if (id(entry) == text) {
            snapshot = entry;
            return true;
        }
    }
    return false;
}

// Reads the controls once, so that edits made on the pages during the run don't change its
// settings.
ConversionSettings takeSnapshot()
{
    ConversionSettings settings;
    settings.highQuality = checked(Mp3Page, kHighQuality);
    settings.lowPriority = checked(Mp3Page, kLowPriority);
    settings.mp3Directory = directory(Mp3Page, kMp3Directory);
    settings.encoderOptions = field(Mp3Page, kEncoderOptions);
    if (!findEntry(
            encoderList, controlText(Mp3Page, kEncoderBox), [](const EncoderEntry &e) { return e.encoderid.view(); },
            settings.encoder))
        showError("No valid Encoder chosen.");

    settings.bitrate = bitrateOf(controlText(Mp3Page, kBitrateBox));
    settings.removeAfterEncoding = checked(Mp3Page, kRemoveDeselect);
    settings.tempDirectory = directory(CdPage, kTempDirectory);
    settings.grabberOptions = field(CdPage, kGrabberOptions);
    settings.drive = trimmed(controlText(CdPage, kDriveBox));
    if (!findEntry(
            grabberList, controlText(CdPage, kGrabberBox), [](const GrabberEntry &e) { return e.grabberid.view(); },
            settings.grabber))
        showError("No valid Grabber chosen.");

    if (const ListWidget *tracks = list(CdPage, kTrackList)) {
        // The walk starts from nullptr and then continues from the last record found. Only track
        // numbers are kept; the job asks findTrack for the record when it needs it.
        for (const ListRecord *record = tracks->nextRecordWithEmphasis(nullptr, CRA_SELECTED); record;
             record = tracks->nextRecordWithEmphasis(record, CRA_SELECTED)) {
            if (const TrackRecord *fields = record->fields<TrackRecord>())
                settings.trackNumbers.push_back(fields->trackNumber);
        }
    }
    settings.superGrab = checked(CdPage, kSuperGrab);
    // The queue holds the records' texts, and removeWavRecord later finds a finished file's record
    // by that same text.
    settings.wavQueue = splitRecordTexts(collectRecordTexts(page(WavPage), kWavList));
    return settings;
}

} // namespace

void beginConversion(QWidget *client)
{
    // The client is set first, so that the environment can already notify it if the run ends
    // inside begin.
    environment.setClient(client);
    job.begin(takeSnapshot(), environment);
}

void advanceConversion(std::intptr_t app, int exitCode, QWidget *client)
{
    // A null client keeps the one set earlier.
    if (client)
        environment.setClient(client);
    job.advance(app, exitCode);
}

void stopConversion()
{
    job.stop();
}

bool programsRunning()
{
    // A handle of 0 means there is no such program, so the system is asked only about other
    // handles. One program still running is enough for true.
    return (job.grabberApp() != 0 && isAppRunning(job.grabberApp())) ||
           (job.encoderApp() != 0 && isAppRunning(job.encoderApp()));
}

} // namespace conversion
