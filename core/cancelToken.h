#pragma once

#include <mutex>

// Something a job can be made to abandon from another thread: the CDDB
// connection implements it.
class CancellableConnection {
public:
    virtual ~CancellableConnection() = default;
    virtual void cancel() = 0;
};

// The cancel slot of a running job: the job publishes what Cancel must reach
// while it may block, and clears it before that goes away. One lock covers
// publishing, clearing and cancelling, so a cancel from the main thread never
// reaches a connection that is already gone. A job that waits on something
// it cannot publish (a network request of its own event loop) asks
// cancelled() instead.
class CancelToken final {
public:
    CancelToken() = default;
    CancelToken(const CancelToken &) = delete;
    CancelToken &operator=(const CancelToken &) = delete;

    void publish(CancellableConnection *connection);
    void clear();
    // Cancels the published connection, if any; true when there was one.
    // The job counts as cancelled from here on either way.
    bool cancel();
    bool empty() const;
    // Whether cancel() was called since the last reset().
    bool cancelled() const;
    // A new job starts: an earlier cancel no longer counts.
    void reset();

private:
    mutable std::mutex mutex_;
    CancellableConnection *connection_ = nullptr;
    bool cancelled_ = false;
};
