/*
 * Gathers what a run learns about its files and writes what follows from it: ReplayGain tags,
 * verdict notes, and the log, cue sheet and playlist beside the made files. After begin has set up
 * one entry per file, encodeStarted starts the reading of a WAV and fileMade reports the encoded
 * result; these finish in either order, and the later one completes the file. Track tags are
 * written by a writer thread that reports back through a queued signal. Once end has been called
 * and no reading, disc check or tag write is outstanding, tryFinish writes the album values and
 * the files, then emits done.
 */
#include "run/ripResults.h"

#include "accuraterip/verdict.h"
#include "cd/fileNames.h"
#include "core/report.h"
#include "core/version.h"
#include "discfiles/cueSheet.h"
#include "discfiles/playlist.h"
#include "discfiles/ripLog.h"
#include "loudness/replayGain.h"
#include "run/conversionJob.h"
#include "tags/id3.h"
#include "tags/replayGainTags.h"
#include "tags/tagWriter.h"
#include "tools/encoderCommand.h"
#include "tools/grabberCommand.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace conversion {

namespace {

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

// Picks the format by the extension alone. A dot counts only after the last slash: in "/a.b/song"
// the dot is at 2 and the slash at 4, so the file has no extension and no format.
std::optional<AudioFormat> formatOfFile(const std::string &path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    return audioFormatForExtension(std::string_view(path).substr(dot + 1));
}

// The made file's format when it takes ReplayGain values: an MP3 file
// without an ID3v2 tag stays so, as does an encoder's output that holds no
// MPEG audio (the run gave it no ID3v2 tag).
std::optional<AudioFormat> gainTagFormatOf(const std::string &path, bool id3v2Tag)
{
    const std::optional<AudioFormat> format = formatOfFile(path);
    // The file is opened for the MPEG check only when it is named as MP3 and ID3v2 tags are on;
    // other formats pass by their extension.
    if (!format || (*format == AudioFormat::mp3 && (!id3v2Tag || !isMpegAudioFile(path))))
        return std::nullopt;
    return format;
}

GainTags gainTagsOf(const loudness::Loudness &measured)
{
    const loudness::ReplayGain gain = loudness::replayGainOf(measured);
    return {loudness::gainText(gain.gain), loudness::peakText(gain.peak), loudness::r128GainOf(measured)};
}

// Writes text whole or not at all; false (reported) when it could not.
bool writeBeside(const QString &path, const QString &text)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure at
    // any of the three steps leaves a file already at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        showError(QCoreApplication::translate("RipResults", "Could not write %1: %2")
                      .arg(report::text(QFile::encodeName(path).constData()), file.errorString()));
        return false;
    }
    return true;
}

} // namespace

RipResults::RipResults(QObject *parent) : QObject(parent)
{
    connect(&analysis_, &WavAnalysis::analysed, this,
            [this](const std::shared_ptr<const WavAnalysisResult> &result) { analysed(result); });
    connect(&analysis_, &WavAnalysis::discChecked, this, [this] { discChecked(); });
    // The signal is emitted in a writer thread. The queued connection brings the slot back to this
    // object's thread, so pendingWrites_ is counted in one thread and needs no lock.
    connect(
        this, &RipResults::trackGainWritten, this,
        [this](int run, const QString &error) {
            // begin waits for the writers, but their queued signals can still arrive after it. It
            // has set pendingWrites_ to 0 by then, so counting an older run's signal would take it
            // to -1.
            if (run != run_)
                return;
            --pendingWrites_;
            if (!error.isEmpty())
                showError(error);
            tryFinish();
        },
        Qt::QueuedConnection);
}

RipResults::~RipResults()
{
    // The queued writes hold this and emit from it, so they have to be over before the members go.
    writers_.waitForDone();
}

void RipResults::begin(const ConversionSettings &settings, const std::vector<RunFile> &files)
{
    // Readings of the run before are dropped first, so that none of them lands in the entries made
    // below, whose indexes are used anew in each run.
    analysis_.reset();
    // What the run before still had to write is written first.
    writers_.waitForDone();
    // Writes started from here on carry the new number, by which the slot in the constructor tells
    // them from those of the run before.
    ++run_;
    pendingWrites_ = 0;
    settings_ = std::make_unique<ConversionSettings>(settings);
    // The list is not needed in the copy: each entry holds the path of its own WAV-list file.
    settings_->wavQueue.clear();
    entries_.clear();
    grabberCommand_.clear();
    encoderCommands_.clear();
    begun_ = true;
    ended_ = stopped_ = finished_ = false;
    for (const RunFile &file : files)
    {
        Entry entry;
        entry.index = file.index;
        entry.track = file.track;
        entry.wavFile = file.wavFile;
        entries_[file.index] = std::move(entry);
    }
    // The disc is also read when only the log is wanted and no server is set, since the log and
    // cue sheet take the table, lead-out and ids from it. A run of the WAV list alone has no disc
    // to check.
    checksDisc_ = !settings.trackNumbers.empty() &&
                  (settings.writeLogAndCue || !settings.accurateRipServer.empty());
    if (checksDisc_) {
        DiscCheckRequest request;
        request.drive = settings.tocDrive.empty() ? settings.drive : settings.tocDrive;
        request.server = fromUtf8(settings.accurateRipServer);
        request.proxyUrl = fromUtf8(settings.proxy);
        request.email = fromUtf8(settings.email);
        analysis_.checkDisc(request);
    }
}

void RipResults::grabStarted(const GrabberRequest &request)
{
    // One command stands for all grabs in the log: the first that could be prepared. If preparing
    // fails, the text stays empty and the next grab tries again.
    if (!grabberCommand_.isEmpty())
        return;
    GrabberRun run;
    LaunchRequest launch;
    // Builds the command line for its text only; nothing is launched here.
    if (prepareGrabber(request, run, launch))
        grabberCommand_ = fromUtf8(launch.executable + ' ' + launch.commandText);
}

void RipResults::encodeStarted(const EncoderRequest &request, std::size_t file, std::uint32_t track)
{
    // Without settings no run has begun yet, and there is nothing to add to.
    if (!settings_)
        return;
    // A DOS encoder's start renames its files: its command is not made twice.
    if (settings_->writeLogAndCue && request.encoder.encodertype != ProgramType::vdm && track != 0) {
        EncoderRun run;
        LaunchRequest launch;
        if (prepareEncoder(request, run, launch))
            encoderCommands_.push_back(fromUtf8(launch.executable + ' ' + launch.commandText));
    }
    // Checksums are of use only for tracks of a disc that is being checked; a WAV-list file is
    // read for its loudness or not at all.
    const bool checksums = track != 0 && checksDisc_;
    const bool gain = settings_->replayGain;
    const auto found = entries_.find(file);
    // With nothing to measure, analysing stays false, and fileMade then completes the file without
    // waiting.
    if (found == entries_.end() || (!checksums && !gain))
        return;
    found->second.analysing = analysis_.analyse(file, track, request.inputWavPath, checksums, gain);
}

void RipResults::grabFailed(std::size_t file, const QString &reason)
{
    const auto found = entries_.find(file);
    if (found != entries_.end())
        found->second.grabberError = reason;
}

// Called once the file has its encoded form. The record is copied, so later edits of the track
// list do not change what the log, cue sheet and playlist say; it is null for a file that has
// none.
void RipResults::fileMade(std::size_t file, const std::string &path, const TrackRecord *record)
{
    const auto found = entries_.find(file);
    if (found == entries_.end())
        return;
    Entry &entry = found->second;
    entry.made = true;
    entry.path = path;
    if (record)
        entry.record = *record;
    // While the reading is still going, analysed completes the file instead.
    if (!entry.analysing)
        finishFile(entry);
}

void RipResults::analysed(const std::shared_ptr<const WavAnalysisResult> &result)
{
    const auto found = entries_.find(result->file);
    if (found == entries_.end())
        return;
    Entry &entry = found->second;
    // Cleared for an incomplete reading too, or fileMade would wait for a result that has already
    // come.
    entry.analysing = false;
    entry.analysis = result;
    if (entry.made)
        finishFile(entry);
    tryFinish();
}

void RipResults::discChecked()
{
    tryFinish();
}

// A made file whose reading is in: its track values, its verdict.
void RipResults::finishFile(Entry &entry)
{
    // fileMade, analysed and tryFinish can each get here for the same file; the flag keeps its
    // tags from being written and its note from being sent twice.
    if (entry.finished)
        return;
    entry.finished = true;
    // A file that was not read, or not read to its end, counts as finished but gets neither values
    // nor a verdict.
    const WavAnalysisResult *result = entry.analysis.get();
    if (!result || !result->complete)
        return;
    if (settings_->replayGain && result->meter)
        writeTrackGainLater(entry, result->meter->result());
    if (result->verdict) {
        // Only the fields that identify the file are filled in; the rest keep their defaults.
        RunFile file;
        file.index = entry.index;
        file.track = entry.track;
        file.wavFile = entry.wavFile;
        emit fileNote(file, accuraterip::verdictText(*result->verdict));
    }
}

// Runs in the calling thread, after tryFinish has seen pendingWrites_ at 0, so no writer is at
// work on the same file. The track's values are handed over again together with the album's.
void RipResults::writeAlbumGain(const Entry &entry, const loudness::Loudness &track,
                                const loudness::Loudness &album) const
{
    const std::optional<AudioFormat> format = gainTagFormatOf(entry.path, settings_->id3v2Tag);
    if (!format)
        return;
    ReplayGainTags tags;
    tags.track = gainTagsOf(track);
    tags.album = gainTagsOf(album);
    const TagWriteResult written = writeReplayGainTags(entry.path, *format, tags);
    if (!written.ok)
        showError(report::text(written.error));
}

// The track's values, written by the writer thread; tryFinish waits for them.
void RipResults::writeTrackGainLater(const Entry &entry, const loudness::Loudness &track)
{
    ReplayGainTags tags;
    tags.track = gainTagsOf(track);
    // Counted before the write starts, so tryFinish cannot see 0 while it is still queued.
    ++pendingWrites_;
    // Everything the write needs is captured by value, so the writer thread never reads entries_
    // or settings_.
    writers_.start([this, run = run_, path = entry.path, tags, id3v2 = settings_->id3v2Tag] {
        QString error;
        if (const std::optional<AudioFormat> format = gainTagFormatOf(path, id3v2)) {
            const TagWriteResult written = writeReplayGainTags(path, *format, tags);
            if (!written.ok)
                error = report::text(written.error);
        }
        // Emitted even when the file takes no values or the write failed: each count above needs
        // its signal, or the run would never finish.
        emit trackGainWritten(run, error);
    });
}

// The album's values from every file of the group, written into each once
// all of them are made and measured; a group with a file missing gets none.
void RipResults::writeAlbumGains(const std::vector<Entry *> &files)
{
    std::vector<const loudness::LoudnessMeter *> meters;
    for (const Entry *entry : files) {
        // All or nothing: if one of ten tracks was skipped or its reading broke off, the other
        // nine get no album values, as these would describe only part of the album.
        if (!entry->made || !entry->analysis || !entry->analysis->complete || !entry->analysis->meter)
            return;
        meters.push_back(entry->analysis->meter.get());
    }
    if (meters.empty())
        return;
    const loudness::Loudness album = loudness::albumLoudness(meters);
    for (const Entry *entry : files)
        writeAlbumGain(*entry, entry->analysis->meter->result(), album);
}

void RipResults::stop()
{
    if (!busy())
        return;
    // Only marks the run and cancels the readings; tryFinish still waits for end before it writes
    // anything.
    stopped_ = true;
    analysis_.cancel();
}

void RipResults::end(bool stopped)
{
    if (!begun_ || ended_)
        return;
    ended_ = true;
    // Once set, the mark stays: a stop that came earlier holds even if end is told the run was not
    // stopped.
    stopped_ = stopped_ || stopped;
    if (stopped)
        analysis_.cancel();
    tryFinish();
}

// Called after each event that could be the last one outstanding, and returns until the run has
// ended and the readings and the disc check are in.
void RipResults::tryFinish()
{
    if (!ended_ || finished_ || analysis_.pending() > 0 || analysis_.discPending())
        return;
    // Completes made files that have not been completed yet. This can start further tag writes,
    // which is why pendingWrites_ is looked at only afterwards.
    for (auto &[index, entry] : entries_) {
        if (entry.made)
            finishFile(entry);
    }
    // Back here once the last track's values are written.
    if (pendingWrites_ > 0)
        return;
    // Set before the steps below, so that a later call cannot write the files or emit done a
    // second time.
    finished_ = true;
    if (settings_->replayGain && !stopped_) {
        std::vector<Entry *> tracks, wavs;
        for (auto &[index, entry] : entries_)
            (entry.track != 0 ? tracks : wavs).push_back(&entry);
        writeAlbumGains(tracks);
        if (settings_->wavListAsAlbum)
            writeAlbumGains(wavs);
    }
    // A database that could not be asked is no error of the run: the rip
    // went on without the verdicts, and the status line says why.
    int accurate = 0, tracks = 0;
    // Has to come before the lock below, because verdictSummary locks the same mutex itself.
    QString summary = verdictSummary(accurate, tracks);
    if (checksDisc_ && !settings_->accurateRipServer.empty()) {
        const std::shared_ptr<DiscCheck> disc = analysis_.disc();
        std::lock_guard lock(disc->mutex);
        if (!disc->error.isEmpty() && !stopped_)
            summary = disc->error;
    }
    if (!summary.isEmpty() && !stopped_)
        showStatus(summary);
    // A stopped run gets its files too: the log notes the stop, and the cue sheet and playlist
    // list only what was made.
    writeFilesBeside();
    emit done();
}

// "10 of 10 tracks accurately ripped." when the database was asked.
QString RipResults::verdictSummary(int &accurate, int &tracks) const
{
    const std::shared_ptr<DiscCheck> disc = analysis_.disc();
    {
        std::lock_guard lock(disc->mutex);
        if (!checksDisc_ || !disc->asked)
            return QString();
    }
    for (const auto &[index, entry] : entries_) {
        if (entry.track == 0)
            continue;
        ++tracks;
        if (entry.made && entry.analysis && entry.analysis->verdict && entry.analysis->verdict->accurate())
            ++accurate;
    }
    return accuraterip::discSummary(accurate, tracks);
}

void RipResults::writeFilesBeside()
{
    std::vector<const Entry *> tracks, wavs;
    for (const auto &[index, entry] : entries_)
        (entry.track != 0 ? tracks : wavs).push_back(&entry);
    const QString folder = QFile::decodeName(settings_->mp3Directory.c_str());
    // An empty folder stays empty, so the names are relative; "music" becomes "music/".
    const QString base = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');

    // The album's name by the file name map, from the first track's record.
    const Entry *named = nullptr;
    // Records come with fileMade, so a disc of which no track was made has no name here and gets
    // no log, cue sheet or disc playlist.
    for (const Entry *entry : tracks) {
        if (entry->record) {
            named = entry;
            break;
        }
    }
    const QString album = named ? fromUtf8(makeTrackFileName("%l", *named->record, "", "%a")) : QString();

    if (!tracks.empty() && named && settings_->writeLogAndCue) {
        const std::shared_ptr<DiscCheck> disc = analysis_.disc();
        // Held until the log and cue sheet are written, since both read the disc's table.
        std::lock_guard lock(disc->mutex);
        discfiles::RipLog log;
        log.program = QString::fromLatin1(version::kName);
        log.version = QString::fromLatin1(version::kNumber);
        log.date = QDateTime::currentDateTime();
        log.drive = fromUtf8(settings_->drive);
        log.readOffset = settings_->readOffset;
        log.grabberCommand = grabberCommand_;
        log.encoderCommands = encoderCommands_;
        for (const DiscTrack &row : disc->tracks)
            log.toc.push_back({row.number, row.start, row.frames, row.data});
        log.leadOut = disc->leadOut;
        if (disc->ids) {
            log.cddbId = QString::asprintf("%08x", disc->ids->cddb);
            log.accurateRipId = accurateRipIdText(*disc->ids);
        }
        log.musicBrainzId = fromUtf8(settings_->musicBrainzDiscId);
        log.nameSource = fromUtf8(settings_->nameSource);
        log.stopped = stopped_;
        // The log lists every selected track; one that was not made has no file name but can carry
        // the grabber's error.
        for (const Entry *entry : tracks) {
            discfiles::LogTrack track;
            track.number = int(entry->track);
            track.made = entry->made;
            track.file = QFileInfo(QFile::decodeName(entry->path.c_str())).fileName();
            track.grabberError = entry->grabberError;
            if (const WavAnalysisResult *result = entry->analysis.get(); result && result->checksums) {
                track.checksums = discfiles::LogChecksums{result->checksums->crc32, result->checksums->v1,
                                                          result->checksums->v2};
                if (result->verdict)
                    track.verdict = accuraterip::verdictText(*result->verdict);
                track.matchingOffsets = result->matchingOffsets;
            }
            log.tracks.push_back(std::move(track));
        }
        // An error of the disc check takes the place of the tally.
        if (!disc->error.isEmpty())
            log.summary = disc->error;
        else if (disc->asked) {
            int accurate = 0, count = 0;
            for (const Entry *entry : tracks) {
                ++count;
                if (entry->analysis && entry->analysis->verdict && entry->analysis->verdict->accurate())
                    ++accurate;
            }
            log.summary = accuraterip::discSummary(accurate, count);
        }
        writeBeside(base + album + QStringLiteral(".log"), discfiles::ripLogText(log));

        // The sheet of the tracks made, one file each.
        discfiles::CueDisc sheet;
        sheet.title = fromUtf8(named->record->tag.album);
        sheet.performer = fromUtf8(named->record->names.albumArtist.empty() ? named->record->tag.artist
                                                                           : named->record->names.albumArtist);
        for (const Entry *entry : tracks) {
            if (!entry->made || !entry->record)
                continue;
            discfiles::CueTrack track;
            track.number = int(entry->track);
            track.file = QFileInfo(QFile::decodeName(entry->path.c_str())).fileName();
            const std::optional<AudioFormat> format = formatOfFile(entry->path);
            track.fileType = format && *format == AudioFormat::mp3 ? QStringLiteral("MP3") : QStringLiteral("WAVE");
            const auto row = std::find_if(disc->tracks.begin(), disc->tracks.end(),
                                          [entry](const DiscTrack &t) { return t.number == int(entry->track); });
            // Without a row in the table the length comes from the track's size, at 2352 bytes per
            // frame of CD audio and 75 frames a second: 10584000 bytes make 4500 frames, one
            // minute.
            track.frames = row != disc->tracks.end() ? row->frames : int(entry->record->size / 2352);
            track.title = fromUtf8(entry->record->tag.title);
            track.performer = fromUtf8(entry->record->tag.artist);
            sheet.tracks.push_back(std::move(track));
        }
        // A sheet without tracks is not written, unlike the log, which is.
        if (!sheet.tracks.empty())
            writeBeside(base + album + QStringLiteral(".cue"), discfiles::cueSheetText(sheet));
    }

    if (!settings_->writePlaylist)
        return;
    // The disc's files in %l.m3u8; a run of the WAV list alone in
    // playlist.m3u8, when the list is one album: loose files converted into
    // the music folder make no playlist of their own.
    const bool disc = named != nullptr;
    if (!disc && !settings_->wavListAsAlbum)
        return;
    const std::vector<const Entry *> &listed = disc ? tracks : wavs;
    const QString playlist = base + (disc ? album : QStringLiteral("playlist")) + QStringLiteral(".m3u8");
    std::vector<discfiles::PlaylistEntry> entries;
    for (const Entry *entry : listed) {
        if (!entry->made)
            continue;
        discfiles::PlaylistEntry item;
        item.path = QFile::decodeName(entry->path.c_str());
        if (entry->record) {
            // The record holds the length in parts: 3 minutes and 25 seconds give 205.
            item.seconds = entry->record->minutes * 60 + entry->record->seconds;
            item.artist = fromUtf8(entry->record->tag.artist);
            item.title = fromUtf8(entry->record->tag.title);
        } else {
            item.title = QFileInfo(item.path).completeBaseName();
            // A file without a record gets its length from the meter if it was measured, in whole
            // seconds: 441000 frames at 44100 give 10. The test of the rate keeps the division
            // from failing on 0.
            if (entry->analysis && entry->analysis->meter && entry->analysis->meter->format().sampleRate > 0)
                item.seconds = int(entry->analysis->meter->frames() / entry->analysis->meter->format().sampleRate);
        }
        entries.push_back(std::move(item));
    }
    if (!entries.empty())
        writeBeside(playlist, discfiles::playlistText(playlist, entries));
}

} // namespace conversion
