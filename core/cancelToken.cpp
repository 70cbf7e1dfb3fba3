/*
 * Holds one cancellable pointer and a sticky flag under a single mutex, so publishing, clearing
 * and cancelling exclude each other.
 */
#include "core/cancelToken.h"

void CancelToken::publish(CancellableConnection *connection)
{
    std::lock_guard lock(mutex_);
    connection_ = connection;
}

void CancelToken::clear()
{
    publish(nullptr);
}

bool CancelToken::cancel()
{
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (!connection_)
        return false;
    // Runs with the lock held, so cancel() must not call back into this token.
    connection_->cancel();
    return true;
}

bool CancelToken::empty() const
{
    std::lock_guard lock(mutex_);
    return connection_ == nullptr;
}

bool CancelToken::cancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void CancelToken::reset()
{
    std::lock_guard lock(mutex_);
    cancelled_ = false;
}
