#include "core/shared.h"

std::array<PageWindow, kPageCount> pageTable;
QWidget *clientWindow = nullptr;
QObject *workerWindowHandle = nullptr;
ActiveConnection activeConnection;

void ActiveConnection::publish(CancellableConnection *connection)
{
    std::lock_guard lock(mutex_);
    connection_ = connection;
}

void ActiveConnection::clear()
{
    publish(nullptr);
}

bool ActiveConnection::cancel()
{
    std::lock_guard lock(mutex_);
    if (!connection_)
        return false;
    connection_->cancel();
    return true;
}

bool ActiveConnection::empty() const
{
    std::lock_guard lock(mutex_);
    return connection_ == nullptr;
}
