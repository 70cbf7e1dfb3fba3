#include "names/lookupThread.h"

#include <QCoreApplication>

LookupThread::LookupThread(bool trace) : trace_(trace)
{
    thread_.setObjectName(QStringLiteral("LookupThread"));
    moveToThread(&thread_);
}

LookupThread::~LookupThread()
{
    cancel();
    thread_.quit();
    // A running job may be waiting for the main thread (the message lines),
    // so the main thread keeps serving it while it waits.
    while (thread_.isRunning() && !thread_.wait(10))
        QCoreApplication::processEvents();
}

bool LookupThread::start()
{
    thread_.start();
    return thread_.isRunning();
}

template <typename Job> void LookupThread::run(Job job)
{
    // Queued to this object: the job runs on the worker thread after the ones
    // asked before it.
    QMetaObject::invokeMethod(
        this,
        [this, job = std::move(job)] {
            // A Cancel before this job began was meant for an earlier one.
            token_.reset();
            {
                std::lock_guard lock(choiceMutex_);
                cancelRequested_ = false;
            }
            emit busyChanged(true);
            job();
            emit busyChanged(false);
        },
        Qt::QueuedConnection);
}

void LookupThread::requestRefresh(const RefreshRequest &asked)
{
    RefreshRequest request = asked;
    request.cddb.trace = request.cddb.trace || trace_;
    run([this, request] {
        const RefreshResult result = refreshDisc(
            request, token_, [this](const std::vector<CddbMatch> &matches) { return chooseMatch(matches); },
            &musicBrainz_);
        emit refreshFinished(result);
    });
}

void LookupThread::requestSiteLists(const CddbSettings &asked)
{
    CddbSettings settings = asked;
    settings.trace = settings.trace || trace_;
    run([this, settings] { emit siteListsFinished(updateServerLists(settings, token_)); });
}

void LookupThread::cancel()
{
    std::shared_ptr<std::promise<CddbMatch>> choice;
    {
        std::lock_guard lock(choiceMutex_);
        cancelRequested_ = true;
        choice = pendingChoice_.lock();
    }
    token_.cancel();
    if (choice) {
        fulfilChoice(*choice, CddbMatch{});
        emit matchChoiceWithdrawn();
    }
}

CddbMatch LookupThread::chooseMatch(const std::vector<CddbMatch> &matches)
{
    std::future<CddbMatch> chosen;
    {
        auto choice = std::make_shared<std::promise<CddbMatch>>();
        chosen = choice->get_future();
        {
            std::lock_guard lock(choiceMutex_);
            if (cancelRequested_)
                return CddbMatch{};
            pendingChoice_ = choice;
        }
        // The request is made on the main thread, where Cancel is pressed:
        // a cancel that came before it is seen there, and no dialog opens.
        // Only the receivers hold the promise from then on: when the last of
        // them lets it go unfulfilled (the page is gone, or nobody listens),
        // the wait ends as a broken promise.
        auto ask = [this, matches, choice = std::move(choice)]() mutable {
            {
                std::lock_guard lock(choiceMutex_);
                if (cancelRequested_)
                    return;
            }
            emit matchChoiceRequested(matches, choice);
            choice.reset();
        };
        QMetaObject::invokeMethod(&mainThreadSide_, std::move(ask), Qt::QueuedConnection);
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
