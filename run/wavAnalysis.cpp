/*
 * Reads WAV files on pool threads for their checksums and loudness, while one separate thread
 * reads the disc's table of contents and then asks the AccurateRip server. The two sides meet in a
 * shared DiscCheck: the disc thread fills it and sets tocDone, then answerDone, and an analysis
 * waits under its mutex for the part it needs. Results come back to the main thread as queued
 * signals. A run begins with reset; one that wants checksums also needs checkDisc, as the wait for
 * the table ends only through it or through cancel.
 */
#include "run/wavAnalysis.h"

#include "accuraterip/offsetSearch.h"
#include "cd/cdDrive.h"
#include "cd/discToc.h"
#include "net/httpClient.h"
#include "wav/wavHeader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace conversion {

namespace {

// Built byte by byte, so the host's byte order does not matter: 10 27 00 00 gives 0x2710, which is
// 10000. In CD audio one such value is a whole stereo sample, the left channel in the low 16 bits.
std::uint32_t le32(const std::byte *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// The table of contents of the run's disc, read once more by the run (the
// page's copy went with its refresh).
void readToc(DiscCheck &check, const std::string &drive)
{
    // A drive or image that is not there is the grabber's to report.
    struct stat status {};
    DiscToc toc;
    // Done before the lock is taken, since a drive can be slow and cancel needs the same mutex.
    const bool read = !drive.empty() && ::stat(drive.c_str(), &status) == 0 && readDisc(toc, drive);
    std::lock_guard lock(check.mutex);
    // A table without tracks counts as not read; ids then stays unset and fetchAnswer sends no
    // request.
    check.tocRead = read && toc.trackCount() > 0;
    if (check.tocRead) {
        for (const TocEntry &entry : toc.trackTable) {
            const int start = entry.start.frames();
            // The length is end minus start: a track from frame 150 to frame 10150 has 10000
            // frames.
            check.tracks.push_back({entry.trackNumber, start, entry.end.frames() - start, entry.isData()});
            // A track that gets no position here gets no checksums in readWav.
            if (const auto position = accuraterip::audioTrackPosition(toc, entry.trackNumber))
                check.positions[entry.trackNumber] = *position;
        }
        check.leadOut = toc.leadOut.frames();
        check.ids = accuraterip::discIds(toc);
    }
    // Set after a failure too, or analyses waiting for the table would sleep until cancelled.
    check.tocDone = true;
    check.changed.notify_all();
}

// The one request for the disc's entries. 404: not in the database.
void fetchAnswer(DiscCheck &check, const DiscCheckRequest &request)
{
    std::optional<accuraterip::DiscIds> ids;
    {
        // The ids are copied out so that the request runs without the lock. The cancelled callback
        // below takes the same mutex, which is not recursive, and would deadlock if it were still
        // held.
        std::lock_guard lock(check.mutex);
        ids = check.ids;
    }
    std::optional<accuraterip::DbarAnswer> answer;
    bool asked = false;
    QString error;
    if (ids && !request.server.isEmpty()) {
        QString base = request.server;
        // The joined address is thus the same whether or not the setting ends in a slash.
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        const QUrl url(base + accuraterip::requestPath(*ids));
        if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
            error = QCoreApplication::translate("WavAnalysis", "The AccurateRip server %1 is no HTTP address.")
                        .arg(request.server);
        } else {
            net::HttpClient client;
            net::Request get;
            get.url = url;
            get.proxyUrl = request.proxyUrl;
            get.userAgent = net::userAgent(request.email);
            get.limit = accuraterip::kMaxAnswerBytes;
            get.redirects = 3;
            get.timeout = request.timeout;
            get.cancelled = [&check] {
                std::lock_guard lock(check.mutex);
                return check.cancelled;
            };
            const net::Reply reply = client.get(get);
            // A 404 counts as asked but leaves answer empty. That is how readWav tells a disc
            // without entries, which gets a verdict, from a failed request, which gets none.
            if (reply.outcome == net::Reply::Outcome::Answered && reply.status == 404) {
                asked = true;
            } else if (reply.outcome == net::Reply::Outcome::Answered && reply.status == 200) {
                accuraterip::DbarAnswer read = accuraterip::readDbarAnswer(reply.body, *ids, request.server);
                if (read.ok()) {
                    asked = true;
                    answer = std::move(read);
                } else {
                    error = read.error;
                }
            } else if (reply.outcome == net::Reply::Outcome::Answered) {
                error = QCoreApplication::translate("WavAnalysis", "The AccurateRip server %1 answered %2 %3.")
                            .arg(request.server, QString::number(reply.status), QString::fromUtf8(reply.reason));
            } else if (reply.outcome == net::Reply::Outcome::TooLarge) {
                error = QCoreApplication::translate("WavAnalysis", "The answer of the AccurateRip server %1 is too large.")
                            .arg(request.server);
            } else if (reply.outcome == net::Reply::Outcome::TimedOut) {
                error = QCoreApplication::translate("WavAnalysis", "The AccurateRip server %1 did not answer in time.")
                            .arg(request.server);
            } else if (reply.outcome == net::Reply::Outcome::Failed) {
                error = QCoreApplication::translate("WavAnalysis", "The AccurateRip server %1 could not be asked: %2")
                            .arg(request.server, reply.error);
            }
        }
    }
    // Reached without ids or a server as well, because readWav waits for answerDone in any case.
    // One lock covers all the fields, so a waiter sees them together.
    std::lock_guard lock(check.mutex);
    check.asked = asked;
    check.answer = std::move(answer);
    check.error = error;
    check.answerDone = true;
    check.changed.notify_all();
}

// Reads the data chunk of an open WAV once through the checksums and the
// meter. The samples are kept while the database's answer may ask for the
// offset search.
void readWav(int handle, std::uint64_t dataLength, WavAnalysisResult &result, DiscCheck *disc, bool checksums,
             const std::atomic<bool> &cancelled)
{
    std::uint64_t left = dataLength;
    // The data chunk's own size tells where the samples end when chunks
    // follow them; a grabber writing to a pipe leaves it 0.
    const off_t start = ::lseek(handle, 0, SEEK_CUR);
    // With the handle at the first sample, the four bytes before it are the chunk's size field.
    // pread does not move the handle, so the loop still starts at that sample. If dataLength is
    // 1000 and the field says 800, 800 bytes are read.
    std::byte size[4];
    if (start >= 4 && ::pread(handle, size, 4, start - 4) == 4 && le32(size) != 0)
        left = std::min<std::uint64_t>(left, le32(size));

    accuraterip::TrackPlace place;
    int index = -1;
    bool keepSamples = false;
    if (checksums && disc) {
        std::unique_lock lock(disc->mutex);
        // The table has to be in before the first byte is read, since the accumulator is created
        // with the track's place on the disc.
        if (!disc->waitFor(lock, [disc] { return disc->tocDone; }))
            return;
        const auto position = disc->positions.find(int(result.track));
        if (position == disc->positions.end()) {
            checksums = false; // no audio track of this disc
        } else {
            place = position->second.place;
            index = position->second.index;
            // Dropped only when the answer is in and has no entries. Keeping them takes as much
            // memory as the audio: five minutes of CD sound are 13,230,000 samples, about 53 MB.
            keepSamples = !disc->answerDone || disc->answer.has_value();
        }
    }
    std::optional<accuraterip::ChecksumAccumulator> sums;
    if (checksums)
        sums.emplace(left / 4, place);
    std::vector<std::uint32_t> samples;
    if (keepSamples)
        samples.reserve(std::size_t(left / 4));

    std::vector<std::byte> buffer(std::size_t(1) << 16);
    std::size_t carried = 0; // bytes of a sample split between two reads
    while (left > 0) {
        if (cancelled.load(std::memory_order_relaxed))
            return;
        // Reads in behind the carried bytes and asks for no more than left, so a chunk after the
        // samples is never taken for audio.
        const ssize_t got = ::read(handle, buffer.data() + carried,
                                   std::size_t(std::min<std::uint64_t>(buffer.size() - carried, left)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return; // cut short: nothing whole to tell
        // Only the new bytes: the carried ones went to the checksums and the meter in the round
        // before.
        const std::span<const std::byte> piece(buffer.data() + carried, std::size_t(got));
        if (sums)
            sums->add(piece);
        // A meter that refuses the data is dropped, while the read goes on for the checksums.
        if (result.meter && !result.meter->add(piece))
            result.meter.reset();
        if (keepSamples) {
            const std::size_t have = carried + std::size_t(got);
            // If a read gives 10 bytes, two samples are stored and 2 bytes move to the front. The
            // next read lands behind them, and 6 more bytes complete two further samples.
            const std::size_t whole = have / 4;
            for (std::size_t i = 0; i < whole; ++i)
                samples.push_back(le32(buffer.data() + 4 * i));
            carried = have - whole * 4;
            std::memmove(buffer.data(), buffer.data() + whole * 4, carried);
        }
        left -= std::uint64_t(got);
    }
    result.complete = true;
    if (!sums)
        return;
    // Stored before the wait below, so the checksums are there even when the database gives no
    // answer.
    result.checksums = sums->result();

    std::unique_lock lock(disc->mutex);
    if (!disc->waitFor(lock, [disc] { return disc->answerDone; })) {
        result.complete = false;
        return;
    }
    if (!disc->asked)
        return;
    const accuraterip::DbarAnswer *answer = disc->answer ? &*disc->answer : nullptr;
    // A null answer here means that the database was asked and does not have the disc.
    result.verdict = accuraterip::trackVerdict(answer, index, *result.checksums);
    if (answer && !result.verdict->accurate() && !samples.empty()) {
        // With a copy the lock can go before the search, which works through the whole track and
        // would otherwise hold up cancel and the other analyses.
        const accuraterip::DbarAnswer copy = *answer;
        lock.unlock();
        const accuraterip::TrackSamples track{samples, 0, samples.size(), place};
        for (const accuraterip::OffsetMatch &match : accuraterip::matchingOffsets(track, copy, index)) {
            // Offset 0 is the track as it was read, which the verdict has already judged.
            if (match.offset != 0)
                result.matchingOffsets.push_back(match.offset);
        }
    }
}

} // namespace

// The track count is decimal and the three ids are hexadecimal, all padded with zeros: 12 tracks
// and an id1 of 0x1a2b3c begin "dBAR-012-001a2b3c-".
QString accurateRipIdText(const accuraterip::DiscIds &ids)
{
    return QStringLiteral("dBAR-%1-%2-%3-%4")
        .arg(ids.audioTracks, 3, 10, QLatin1Char('0'))
        .arg(ids.id1, 8, 16, QLatin1Char('0'))
        .arg(ids.id2, 8, 16, QLatin1Char('0'))
        .arg(ids.cddb, 8, 16, QLatin1Char('0'));
}

// Both internal signals are emitted on other threads but connected as queued, so their handlers
// run on this object's thread and pending_ and discThread_ need no lock.
WavAnalysis::WavAnalysis(QObject *parent) : QObject(parent), disc_(std::make_shared<DiscCheck>())
{
    qRegisterMetaType<std::shared_ptr<const conversion::WavAnalysisResult>>();
    // One thread a core: measuring the loudness costs about a quarter of
    // what encoding the file does, so with an encoder on every core a few
    // threads would still be measuring when the last encoder is done.
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    connect(this, &WavAnalysis::analysisDone, this,
            [this](std::shared_ptr<const WavAnalysisResult> result) {
                // Counted down first, so that a slot of analysed calling pending() no longer finds
                // this analysis in it.
                --pending_;
                emit analysed(std::move(result));
            },
            Qt::QueuedConnection);
    connect(this, &WavAnalysis::discDone, this,
            [this] {
                // discDone is emitted from inside the thread's function, so the thread may still
                // be running, and a QThread must have finished before it is deleted. The pointer
                // is cleared before discChecked goes out, so discPending() is false by then.
                if (discThread_) {
                    discThread_->wait();
                    delete discThread_;
                    discThread_ = nullptr;
                }
                emit discChecked();
            },
            Qt::QueuedConnection);
}

// The pool tasks and the disc thread emit through this object, so they must have ended before its
// members go.
WavAnalysis::~WavAnalysis()
{
    cancel();
    pool_.waitForDone();
    if (discThread_) {
        discThread_->wait();
        delete discThread_;
    }
}

// cancelled wakes the waiting threads and ends the request; stopReads is polled by the read loops
// without a lock. This does not wait for the threads, as reset and the destructor do.
void WavAnalysis::cancel()
{
    std::lock_guard lock(disc_->mutex);
    disc_->cancelled = true;
    disc_->stopReads = true;
    disc_->changed.notify_all();
}

void WavAnalysis::reset()
{
    // The threads of an earlier run end first; what they tell is dropped.
    cancel();
    pool_.waitForDone();
    if (discThread_) {
        discThread_->wait();
        delete discThread_;
        discThread_ = nullptr;
    }
    // This has to follow the waits: with the threads ended nothing more can be posted, so no late
    // result lowers the new run's count.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    pending_ = 0;
    // Nothing sets cancelled or stopReads back to false, so a new run needs a new DiscCheck.
    disc_ = std::make_shared<DiscCheck>();
}

// Uses a thread outside the pool, where waiting analyses could occupy every thread and keep the
// table from being read. discThread_ must be null on entry, as it is after reset or discChecked.
void WavAnalysis::checkDisc(const DiscCheckRequest &request)
{
    std::shared_ptr<DiscCheck> disc = disc_;
    discThread_ = QThread::create([this, disc, request] {
        readToc(*disc, request.drive);
        fetchAnswer(*disc, request);
        emit discDone();
    });
    discThread_->start();
}

// Failure is returned before anything is counted or queued. After true the task owns the handle
// and closes it however readWav returns.
bool WavAnalysis::analyse(std::size_t file, std::uint32_t track, const std::string &path, bool checksums,
                          bool loudness)
{
    WavHeader header;
    const int handle = openWavFile(path, header);
    if (handle <= 0)
        return false;
    auto result = std::make_shared<WavAnalysisResult>();
    result->file = file;
    result->track = track;
    if (loudness) {
        if (const auto format =
                loudness::sampleFormatOf(header.formatTag, header.channels, header.sampleRate, header.bitsPerSample))
            result->meter = loudness::LoudnessMeter::create(*format);
    }
    // The checksums are of CD audio only.
    checksums = checksums && track != 0 && header.formatTag == 1 && header.channels == 2 &&
                header.bitsPerSample == 16 && header.sampleRate == 44100;
    std::shared_ptr<DiscCheck> disc = disc_;
    const std::uint64_t length = header.dataLength64;
    ++pending_;
    pool_.start([this, handle, length, result, disc, checksums] {
        readWav(handle, length, *result, disc.get(), checksums, disc->stopReads);
        closeWavFile(handle);
        {
            // A file may have been read to its end just as cancel came; this check makes it
            // incomplete too.
            std::lock_guard lock(disc->mutex);
            if (disc->cancelled)
                result->complete = false;
        }
        emit analysisDone(result);
    });
    return true;
}

} // namespace conversion
