#pragma once

#include "names/discRefresh.h"
#include "cddb/serverListUpdate.h"

#include <QMetaType>
#include <QObject>
#include <future>
#include <memory>
#include <vector>

// The user's pick in the close-match dialog, fulfilled by the CD page while
// the lookup waits for it. A match with discId 0 is no choice.
using MatchPromise = std::shared_ptr<std::promise<CddbMatch>>;

// Fulfils a choice once; a promise already fulfilled (the lookup was
// cancelled while the dialog was open) keeps its first value.
void fulfilChoice(std::promise<CddbMatch> &promise, const CddbMatch &choice);

// The CDDB jobs as the pages see them: requests go in, results come back by
// signals on the thread of the receiver. The worker implements it; a page
// test can put a stand-in in its place.
class LookupJobs : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LookupJobs)

public:
    LookupJobs();
    ~LookupJobs() override;

    // Queue a job; they run one at a time, in the order asked. Any thread.
    virtual void requestRefresh(const RefreshRequest &request) = 0;
    virtual void requestSiteLists(const CddbSettings &settings) = 0;
    // Ends the running job's blocking step (and its wait for the user's
    // pick); nothing when no job runs. Any thread.
    virtual void cancel() = 0;

signals:
    void refreshFinished(const RefreshResult &result);
    void siteListsFinished(const SiteListResult &result);
    // True while a job runs: Cancel is enabled exactly then.
    void busyChanged(bool busy);
    // The lookup found several close matches and waits until choice is
    // fulfilled. A choice nobody takes up counts as none. Never emitted
    // after a cancel of the job.
    void matchChoiceRequested(const std::vector<CddbMatch> &matches, const MatchPromise &choice);
    // Cancel came while the choice was open: the lookup no longer waits for
    // it, and the dialog that offers it is to close.
    void matchChoiceWithdrawn();
};

Q_DECLARE_METATYPE(RefreshRequest)
Q_DECLARE_METATYPE(RefreshResult)
Q_DECLARE_METATYPE(SiteListResult)
Q_DECLARE_METATYPE(CddbSettings)
Q_DECLARE_METATYPE(CddbMatch)
Q_DECLARE_METATYPE(std::vector<CddbMatch>)
Q_DECLARE_METATYPE(MatchPromise)
