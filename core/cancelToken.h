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
// reaches a connection that is already gone.
class CancelToken final {
public:
    CancelToken() = default;
    CancelToken(const CancelToken &) = delete;
    CancelToken &operator=(const CancelToken &) = delete;

    void publish(CancellableConnection *connection);
    void clear();
    // Cancels the published connection, if any; true when there was one.
    bool cancel();
    bool empty() const;

private:
    mutable std::mutex mutex_;
    CancellableConnection *connection_ = nullptr;
};
