#pragma once

#include "names/lookupJobs.h"
#include "core/cancelToken.h"
#include "musicbrainz/musicBrainzClient.h"

#include <QThread>
#include <memory>
#include <mutex>

// The worker: runs the CDDB jobs on a thread of its own, one at a time, in
// the order they were asked, and answers each with its finished signal.
// Created and owned by the application on the main thread; it moves itself
// to its thread. It owns the cancel slot of the running job and the one
// MusicBrainz client of the program, so that its lookups keep to the
// server's pace over all refreshes.
class LookupThread final : public LookupJobs {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LookupThread)

public:
    // trace: the jobs' exchanges go to standard output (--trace or
    // QUENDRIL_TRACE=1), whatever the settings they are given say.
    explicit LookupThread(bool trace = false);
    // Stops the thread once the running job has ended (cancelled first). The
    // program never destroys its worker (it ends without waiting for it);
    // tests do.
    ~LookupThread() override;

    // Starts the thread; false when it could not be started (Refresh and
    // Update then have no effect).
    bool start();

    void requestRefresh(const RefreshRequest &request) override;
    void requestSiteLists(const CddbSettings &settings) override;
    void cancel() override;

private:
    // The worker's side of the close-match dialog: asks the page and waits
    // for its choice, or for a cancel.
    CddbMatch chooseMatch(const std::vector<CddbMatch> &matches);
    template <typename Job> void run(Job job);

    QThread thread_;
    // Stays on the main thread: the match choice is asked there. Requests
    // still queued when the worker goes are dropped with it.
    QObject mainThreadSide_;
    CancelToken token_;
    musicbrainz::MusicBrainzClient musicBrainz_; // used on the worker thread only
    const bool trace_;
    std::mutex choiceMutex_;
    std::weak_ptr<std::promise<CddbMatch>> pendingChoice_; // the pick being waited for
    bool cancelRequested_ = false;                         // Cancel came during the running job
};
