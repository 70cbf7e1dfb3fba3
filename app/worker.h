#pragma once

#include "core/shared.h"

#include <QObject>
#include <functional>

class QThread;

// A job of the worker thread: runs with the requesting page and the slot in
// which it publishes its connection so that Cancel can reach it.
using WorkerJob = std::function<void(QObject *page, ActiveConnection &connection)>;

// Plugs a job in for a request message (0x1000 disc lookup, 0x1001 server
// list update). Safe from any thread; a later registration replaces one
// made before.
void registerWorkerJob(int message, WorkerJob job);

// The worker's object window: lives on the worker thread and serves the
// requests posted to it one at a time, in posting order. Every request is
// answered by posting the same message, mp1 and mp2 unchanged, to the page
// in mp1, also when no job is registered for it or the job failed. Cancel
// (52 of the client window) is enabled exactly while a job runs.
class WorkerWindow final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerWindow)

public:
    WorkerWindow() = default;
    ~WorkerWindow() override = default;

protected:
    bool event(QEvent *event) override;
};

// Starts the worker thread and publishes its window in workerWindowHandle.
// False when the thread could not be started (the program runs without it).
bool startWorker();

// Stops the worker thread once its current job has ended and clears
// workerWindowHandle. The program itself never does this (it ends without
// waiting for the worker); tests do.
void stopWorker();
