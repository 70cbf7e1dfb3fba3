#include "cddb/worker.h"

#include <QCoreApplication>

Worker::Worker()
{
    thread_.setObjectName(QStringLiteral("Worker"));
    moveToThread(&thread_);
}

Worker::~Worker()
{
    cancel();
    thread_.quit();
    // A running job may be waiting for the main thread (the message lines),
    // so the main thread keeps serving it while it waits.
    while (thread_.isRunning() && !thread_.wait(10))
        QCoreApplication::processEvents();
}

bool Worker::start()
{
    thread_.start();
    return thread_.isRunning();
}

template <typename Job> void Worker::run(Job job)
{
    // Queued to this object: the job runs on the worker thread after the ones
    // asked before it.
    QMetaObject::invokeMethod(
        this,
        [this, job = std::move(job)] {
            // A Cancel before this job began was meant for an earlier one.
            token_.reset();
            emit busyChanged(true);
            job();
            emit busyChanged(false);
        },
        Qt::QueuedConnection);
}

void Worker::requestRefresh(const RefreshRequest &request)
{
    run([this, request] {
        const RefreshResult result = refreshDisc(
            request, token_, [this](const std::vector<CddbMatch> &matches) { return chooseMatch(matches); },
            &musicBrainz_);
        emit refreshFinished(result);
    });
}

void Worker::requestSiteLists(const CddbSettings &settings)
{
    run([this, settings] { emit siteListsFinished(updateServerLists(settings, token_)); });
}

void Worker::cancel()
{
    token_.cancel();
    std::shared_ptr<std::promise<CddbMatch>> choice;
    {
        std::lock_guard lock(choiceMutex_);
        choice = pendingChoice_.lock();
    }
    if (choice)
        fulfilChoice(*choice, CddbMatch{});
}

CddbMatch Worker::chooseMatch(const std::vector<CddbMatch> &matches)
{
    std::future<CddbMatch> chosen;
    {
        auto choice = std::make_shared<std::promise<CddbMatch>>();
        chosen = choice->get_future();
        {
            std::lock_guard lock(choiceMutex_);
            pendingChoice_ = choice;
        }
        // Only the receivers hold the promise from here on: when the last of
        // them lets it go unfulfilled (the page is gone, or nobody listens),
        // the wait ends as a broken promise.
        emit matchChoiceRequested(matches, choice);
    }
    CddbMatch match;
    try {
        match = chosen.get();
    } catch (const std::future_error &) {
        match = CddbMatch{};
    }
    std::lock_guard lock(choiceMutex_);
    pendingChoice_.reset();
    return match;
}
