/*
 * Turns what the window's pages hold into the settings of one conversion run, starts the run, and
 * carries its progress back to the lists and the progress bar. Convert passes through a chain of
 * checks that may each end it: the pages are read, the directories filled in, and the user asked
 * about clashing or existing files before the job gets the settings. From then on control comes
 * back through the job's signals, which update a tally and the row texts, while a timer moves the
 * dots of tools that tell no percentage. The pages are fetched anew through a function at each
 * use, so none of their pointers is kept between steps.
 */
#include "app/conversionControl.h"

#include "cddb/ui/cddbPage.h"

#include "cd/cdDrive.h"
#include "cd/trackRecord.h"
#include "cd/trackTableModel.h"
#include "cd/ui/cdPage.h"
#include "cddb/cddbSettings.h"
#include "core/report.h"
#include "names/discNames.h"
#include "run/runPlan.h"
#include "tools/toolLists.h"
#include "tools/ui/mp3Page.h"
#include "ui/lists/modelList.h"
#include "wav/ui/wavPage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <algorithm>
#include <climits>

namespace {

// Taken whole: a text longer than the run allows is refused at Convert, never
// cut into another directory or another option.
std::string field(const QString &text)
{
    return text.toStdString();
}

// A directory field with "/" appended when it is not empty and does not end
// in one.
std::string directory(const QString &text)
{
    // An empty field stays empty, since a slash alone would name the root directory: "/music"
    // becomes "/music/", "/music/" stays as it is and "" stays "".
    std::string path = field(text);
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// The leading decimal digits of the bitrate text; "Default" gives 0.
int bitrateOf(const std::string &text)
{
    // Reads "320 kbps" as 3, 32, 320 and stops at the space; a text without a leading digit leaves
    // 0. The value is capped at INT_MAX after each digit, so the next multiplication by ten still
    // fits a long long, however many digits were typed, and the final cast to int loses nothing.
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    }
    return int(value);
}

// The row of a track in the CD page's list, -1 when none.
int trackRow(const ConversionPages &pages, std::uint32_t trackNumber)
{
    return pages.cd ? pages.cd->trackList().model().rowOfTrack(trackNumber) : -1;
}

} // namespace

// The run's view of the lists, looked up at every step: the user may edit
// them while the run goes on.
class ConversionControl::PageEnvironment final : public conversion::RunEnvironment {
public:
    // Holds the function and not the pages it returns, so a page that goes away or is replaced
    // during the run is noticed at the next call.
    explicit PageEnvironment(std::function<ConversionPages()> pages) : pages_(std::move(pages)) {}

    bool findTrack(std::uint32_t trackNumber, TrackRecord &record, std::string &fileName) override
    {
        const ConversionPages current = pages();
        const int row = trackRow(current, trackNumber);
        // A track that is no longer in the list leaves record and fileName untouched, so the
        // caller may use them after true alone.
        if (row < 0)
            return false;
        const cd::TrackTableModel::Row &found = current.cd->trackList().model().row(row);
        // Both are copied out of the row: the user's next edit of the list cannot change what the
        // run has already taken, and the reference to the row need not outlive this call.
        record = found.track;
        fileName = found.fileName.toStdString();
        return true;
    }

    void deselectTrack(std::uint32_t trackNumber) override
    {
        const ConversionPages current = pages();
        const int row = trackRow(current, trackNumber);
        if (row >= 0 && current.cd->trackList().list())
            current.cd->trackList().list()->setRowSelected(row, false);
    }

    void removeWavRecord(const std::string &text) override
    {
        const ConversionPages current = pages();
        if (current.wav)
            current.wav->removeFile(text);
    }

private:
    ConversionPages pages() const { return pages_ ? pages_() : ConversionPages{}; }

    std::function<ConversionPages()> pages_;
};

std::optional<conversion::ConversionSettings> settingsFromPages(const ConversionPages &pages, const ToolLists &tools)
{
    conversion::ConversionSettings settings;
    // A path for the file system, hence encodeName's encoding for file names; the texts taken from
    // the pages below become UTF-8 through toStdString.
    settings.toolFile = QFile::encodeName(tools.file).toStdString();
    const tools::Mp3Page *mp3 = pages.mp3;
    settings.highQuality = mp3 && mp3->highQuality();
    settings.lowPriority = mp3 && mp3->lowPriority();
    settings.mp3Directory = directory(mp3 ? mp3->mp3Directory() : QString());
    settings.encoderOptions = field(mp3 ? mp3->encoderOptions() : QString());
    // Without its encoder no file of the run can be made: nothing starts,
    // and this is the one message.
    if (const EncoderEntry *encoder = tools.findEncoder(mp3 ? mp3->encoder().toStdString() : std::string())) {
        settings.encoder = *encoder;
    } else {
        showError(QCoreApplication::translate("ConversionControl", "No valid Encoder chosen."));
        return std::nullopt;
    }
    settings.bitrate = bitrateOf(mp3 ? mp3->bitrateText().toStdString() : std::string());
    settings.removeAfterEncoding = mp3 && mp3->removeAfterEncoding();
    // Without an MP3 page the tag is on, while options written as "mp3 && ..." are off; the form
    // of each line decides its default.
    settings.id3v2Tag = !mp3 || mp3->id3v2Tag();
    settings.encoders = mp3 ? mp3->encodersAtOnce() : 1;

    const cd::CdPage *cd = pages.cd;
    settings.tempDirectory = directory(cd ? cd->tempDirectory() : QString());
    settings.grabberOptions = field(cd ? cd->grabberOptions() : QString());
    settings.drive = cd ? cd->drive().trimmed().toStdString() : std::string();
    // A missing grabber is reported here but does not return yet: whether it matters is known once
    // the selected rows have been read. With tracks 2 and 5 selected the result is nothing; with
    // none selected the WAV files can still be encoded.
    const GrabberEntry *grabber = tools.findGrabber(cd ? cd->grabber().toStdString() : std::string());
    if (grabber)
        settings.grabber = *grabber;
    else
        showError(QCoreApplication::translate("ConversionControl", "No valid Grabber chosen."));
    if (const ModelList *tracks = pages.cd ? pages.cd->trackList().list() : nullptr) {
        const cd::TrackTableModel &model = pages.cd->trackList().model();
        // Rows are turned into track numbers at once, because the run looks tracks up by number
        // and a row is valid just for the list as it stands now.
        for (const int row : tracks->selectedRows())
            settings.trackNumbers.push_back(model.row(row).track.trackNumber);
    }
    // The selected tracks cannot be grabbed: nothing starts.
    if (!grabber && !settings.trackNumbers.empty())
        return std::nullopt;
    settings.superGrab = cd && cd->superGrab();
    if (cd) {
        settings.trackTotal = cd->trackList().trackTotal();
        settings.readOffset = cd->readOffset();
        settings.ejectWhenDone = cd->ejectWhenDone();
        if (!mp3 || mp3->coverArt())
            settings.coverArt = cd->coverImage().toStdString();
    }
    // What the run learns and writes beside the files: the MP3 page's
    // options, on in a new profile (and without the page).
    settings.replayGain = !mp3 || mp3->replayGainTags();
    settings.writeLogAndCue = !mp3 || mp3->writeLogAndCue();
    settings.writePlaylist = !mp3 || mp3->writePlaylist();
    settings.wavListAsAlbum = mp3 && mp3->wavListAsAlbum();
    // A run that grabs checks the disc against the CDDB page's "AccurateRip
    // server".
    const CddbSettings cddb = pages.cddb ? cddbSettingsOf(pages.cddb->dialog())
                              : cd       ? cd->cddbSettings()
                                         : CddbSettings{};
    settings.accurateRipServer = cddb.accurateRipServer;
    settings.proxy = cddb.proxy;
    settings.email = cddb.email;
    if (const DiscNames *names = cd ? cd->trackList().discNames() : nullptr) {
        // Gives a text such as "CDDB (host)", or the bare source when no server is recorded. Any
        // source other than the two tested falls to "CD-Text", so a new source needs its own case
        // here.
        settings.nameSource = names->source == DiscNames::Source::MusicBrainz ? "MusicBrainz"
                              : names->source == DiscNames::Source::Cddb      ? "CDDB"
                                                                              : "CD-Text";
        if (!names->server.empty())
            settings.nameSource += " (" + names->server + ")";
        settings.musicBrainzDiscId = names->discId;
    }
    if (pages.wav)
        settings.wavQueue = pages.wav->filePaths();
    return settings;
}

// The environment is built from the member pages_, not from the parameter, which has been moved
// from by then; this relies on pages_ being declared before environment_. The environment is
// likewise declared before job_, so it outlives the job that uses it. The tool lists are held by
// reference and must outlive this object.
ConversionControl::ConversionControl(Launcher &launcher, const ToolLists &tools, std::function<ConversionPages()> pages)
    : tools_(tools), pages_(std::move(pages)), environment_(std::make_unique<PageEnvironment>(pages_)),
      question_(makeReplaceQuestionBox()), job_(launcher)
{
    using conversion::ConversionJob;
    QObject::connect(&job_, &ConversionJob::filesListed, &job_,
                     [this](const std::vector<conversion::RunFile> &files) { filesListed(files); });
    QObject::connect(&job_, &ConversionJob::fileChanged, &job_,
                     [this](const conversion::RunFile &file, conversion::FileStep step, int value) {
                         fileChanged(file, step, value);
                     });
    QObject::connect(&job_, &ConversionJob::fileNote, &job_,
                     [this](const conversion::RunFile &file, const QString &text) { showText(file, text); });
    QObject::connect(&job_, &ConversionJob::finished, &job_, [this] {
        // The timer stops before the listener is told for the last time, so no tick follows the
        // end of the tally.
        ticker_.stop();
        tally_.end(nowMs());
        tellListener();
    });
    ticker_.setInterval(500);
    QObject::connect(&ticker_, &QTimer::timeout, &ticker_, [this] { tick(); });
}

// A negative value means the tool has told no percentage. The dots then run through none, one, two
// and three as tick grows: tick 5 gives 5 % 4 = 1, hence "Encoding.". For a failed file value is
// the exit code, and 0 stands for a failure without one.
QString ConversionControl::stepText(conversion::FileStep step, int value, int tick)
{
    using conversion::FileStep;
    // A tool that tells no percentage: dots that come and go show it works.
    const QString dots = QString(tick % 4, QLatin1Char('.'));
    switch (step) {
    case FileStep::Grabbing:
        return value >= 0 ? QCoreApplication::translate("ConversionControl", "Grabbing %1%").arg(value)
                          : QCoreApplication::translate("ConversionControl", "Grabbing") + dots;
    case FileStep::Waiting:
        return QCoreApplication::translate("ConversionControl", "Waiting");
    case FileStep::Encoding:
        return value >= 0 ? QCoreApplication::translate("ConversionControl", "Encoding %1%").arg(value)
                          : QCoreApplication::translate("ConversionControl", "Encoding") + dots;
    case FileStep::Done:
        return QCoreApplication::translate("ConversionControl", "done");
    case FileStep::Failed:
        return value != 0 ? QCoreApplication::translate("ConversionControl", "errorlevel %1").arg(value)
                          : QCoreApplication::translate("ConversionControl", "failed");
    case FileStep::Stopped:
        return QCoreApplication::translate("ConversionControl", "stopped");
    case FileStep::Skipped:
        return QCoreApplication::translate("ConversionControl", "skipped");
    }
    // Reached just for a value outside the enumerators; with no default in the switch, a compiler
    // can warn when a new step is not handled.
    return QString();
}

void ConversionControl::showText(const conversion::RunFile &file, const QString &text)
{
    const ConversionPages pages = pages_ ? pages_() : ConversionPages{};
    // Track number 0 marks a file of the WAV list, which is found by its path; any other number is
    // a track of the CD page.
    if (file.track != 0) {
        if (pages.cd)
            pages.cd->trackList().setProgress(file.track, text);
    } else if (pages.wav) {
        pages.wav->setProgress(QString::fromStdString(file.wavFile), text);
    }
}

void ConversionControl::filesListed(const std::vector<conversion::RunFile> &files)
{
    const ConversionPages pages = pages_ ? pages_() : ConversionPages{};
    if (pages.cd)
        pages.cd->trackList().clearProgress();
    if (pages.wav)
        pages.wav->clearProgress();
    // Entries left from an earlier run would otherwise have their dots written into the freshly
    // cleared lists by the next tick.
    busy_.clear();
    // Started before the tally begins, because nowMs reads this clock and the tally's times must
    // count from this run's start.
    clock_.start();
    std::vector<ProgressTally::File> tallied;
    // The order of the files is kept, since fileChanged later addresses the tally by file.index.
    for (const conversion::RunFile &file : files)
        tallied.push_back({file.bytes, file.steps});
    tally_.begin(std::move(tallied), nowMs());
    ticks_ = 0;
    ticker_.start();
    tellListener();
}

void ConversionControl::fileChanged(const conversion::RunFile &file, conversion::FileStep step, int value)
{
    using conversion::FileStep;
    switch (step) {
    case FileStep::Grabbing:
        // The -1 of a tool without a percentage counts as 0 in the tally; the busy entry below
        // keeps the row moving meanwhile.
        tally_.setStep(file.index, 0, std::max(0, value));
        break;
    case FileStep::Waiting:
        // The file is grabbed but its encoder has not started: step 0 is full and the encoding
        // step still untouched.
        tally_.setStep(file.index, 0, 100);
        break;
    case FileStep::Encoding:
        // Encoding is the last step: with two steps (grab, encode) it is step 1, with one step it
        // is step 0.
        tally_.setStep(file.index, file.steps - 1, std::max(0, value));
        break;
    case FileStep::Done:
        tally_.finish(file.index);
        break;
    case FileStep::Failed:
    case FileStep::Stopped:
    case FileStep::Skipped:
        // These files will get no further, so they leave the tally instead of counting as
        // finished.
        tally_.drop(file.index);
        break;
    }
    const bool busy = (step == FileStep::Grabbing || step == FileStep::Encoding) && value < 0;
    // The entry holds its own copy of the file, as ticks come after the signal's reference is
    // gone. The first percentage, or any other step, erases it, so a late tick cannot overwrite a
    // newer text.
    if (busy)
        busy_[file.index] = {file, step};
    else
        busy_.erase(file.index);
    showText(file, stepText(step, value, ticks_));
    tellListener();
}

void ConversionControl::tick()
{
    ++ticks_;
    // The map holds just files without a percentage, so -1 is the right value for each of them.
    for (const auto &[index, busy] : busy_)
        showText(busy.file, stepText(busy.step, -1, ticks_));
    // Told even when no dots moved, since the listener may show time passing.
    tellListener();
}

void ConversionControl::tellListener()
{
    if (listener_)
        listener_();
}

// Each check returns false before the job has been touched, so a refused Convert leaves no run to
// stop.
bool ConversionControl::begin()
{
    std::optional<conversion::ConversionSettings> settings =
        settingsFromPages(pages_ ? pages_() : ConversionPages{}, tools_);
    if (!settings)
        return false;
    // No selected track and no WAV file: a run would only say it finished.
    if (settings->trackNumbers.empty() && settings->wavQueue.empty()) {
        showStatus(
            QCoreApplication::translate("ConversionControl", "Nothing to convert: add WAV files or select tracks."));
        return false;
    }
    if (!RunDirectories::fill(*settings))
        return false;
    if (!askBeforeReplacing(*settings))
        return false;
    // The grabber reads a cue sheet from the data file its FILE line names,
    // as the track list was read.
    if (!settings->trackNumbers.empty()) {
        // Taken from the drive as the user gave it, so it must come before the next line, which
        // replaces settings->drive with the name the grabber is to open.
        settings->tocDrive = driveNameFromBox(settings->drive);
        settings->drive = libcdioImageName(settings->drive, imageLinks_);
    }
    job_.begin(std::move(*settings), *environment_);
    return true;
}

// The run's names worked out before it starts: two files written to one
// name may be numbered, files that are there already replaced or kept. False
// when the user cancels (a clash is then told on the error line).
bool ConversionControl::askBeforeReplacing(conversion::ConversionSettings &settings)
{
    // Lets the plan tell a WAV file this job grabbed itself from one that was there for another
    // reason.
    const auto ownGrab = [this](const std::string &path) { return job_.ledger().ownsGrabbedWav(path); };
    conversion::RunPlan plan = conversion::planRun(settings, *environment_, ownGrab);
    if (plan.clash) {
        // Without a question object nobody can agree to numbering, so a clash ends the attempt
        // just as a cancel does.
        if (!question_ || question_->askClash(plan.problem) != ReplaceQuestion::Answer::number) {
            showError(plan.problem);
            return false;
        }
        settings.numberClashes = true;
        // Numbering changes the output names, so the plan is made again; the check for existing
        // files below must see the new names.
        plan = conversion::planRun(settings, *environment_, ownGrab);
    }
    // Any other problem is the run's to tell.
    if (!plan.startable() || plan.existing.empty())
        return true;
    QStringList paths;
    // plan.existing holds positions in plan.files, not paths: {0, 2} asks about the first and the
    // third file. The same positions go into skipFiles when the user keeps those files.
    for (const std::size_t index : plan.existing)
        paths.push_back(report::text(plan.files[index].mp3.c_str()));
    // With no question object existing files are replaced, unlike a clash, which is refused.
    switch (question_ ? question_->askExisting(paths) : ReplaceQuestion::Answer::overwrite) {
    case ReplaceQuestion::Answer::overwrite:
        return true;
    case ReplaceQuestion::Answer::skip:
        settings.skipFiles = plan.existing;
        return true;
    case ReplaceQuestion::Answer::number:
    // Numbering is an answer to a clash alone; here it counts as a cancel and no run begins.
    case ReplaceQuestion::Answer::cancel:
        break;
    }
    return false;
}

ConversionControl::~ConversionControl()
{
    removeImageLinks(imageLinks_);
}

void ConversionControl::endForClose(int waitMs)
{
    // With no program to wait for, the event loop is skipped and just the cleaning at the end is
    // done.
    if (job_.awaitingEnds()) {
        job_.stop();
        // The ends come by the launcher's signals, the last one queued just
        // after its program is gone.
        const QDeadlineTimer deadline(waitMs);
        // A nested loop, because a blocking wait would keep the signals that report the ends from
        // being delivered. Every 20 ms the timer looks whether the last end has come or the time
        // is up, so the wait may pass waitMs by about one interval.
        QEventLoop wait;
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, &wait, [&] {
            if (!job_.awaitingEnds() || deadline.hasExpired())
                wait.quit();
        });
        look.start();
        wait.exec();
        // Done after the wait, as a program that is still running could go on writing to the files
        // being removed.
        job_.discardUnfinished();
    }
    RunDirectories::removeTemporary(job_);
    removeImageLinks(imageLinks_);
}
