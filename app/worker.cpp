#include "app/worker.h"

#include "core/messages.h"
#include "ui/pages/controlId.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QThread>
#include <map>
#include <mutex>

namespace {

constexpr int kCancelButton = 52;

std::mutex jobsMutex;
std::map<int, WorkerJob> &jobs()
{
    static std::map<int, WorkerJob> table;
    return table;
}

WorkerJob jobFor(int message)
{
    std::lock_guard lock(jobsMutex);
    const auto found = jobs().find(message);
    return found == jobs().end() ? WorkerJob() : found->second;
}

QThread *workerThread = nullptr;

// Enables or disables Cancel on the main thread and waits until it is done,
// as the window call of the design does. Only the worker ever waits.
void setCancelEnabled(bool enabled)
{
    QWidget *client = clientWindow;
    if (!client)
        return;
    auto apply = [client, enabled] {
        if (auto *cancel = findControl<QAbstractButton>(client, kCancelButton))
            cancel->setEnabled(enabled);
    };
    if (QThread::currentThread() == client->thread())
        apply();
    else
        QMetaObject::invokeMethod(client, apply, Qt::BlockingQueuedConnection);
}

} // namespace

void registerWorkerJob(int message, WorkerJob job)
{
    std::lock_guard lock(jobsMutex);
    jobs()[message] = std::move(job);
}

bool WorkerWindow::event(QEvent *event)
{
    const ProgramEvent *request = ProgramEvent::from(event);
    if (!request || (request->message() != msg::lookupDisc && request->message() != msg::updateServerLists))
        return QObject::event(event);

    auto *page = reinterpret_cast<QObject *>(request->mp1());
    setCancelEnabled(true);
    if (const WorkerJob job = jobFor(request->message()))
        job(page, activeConnection);
    // The page may destroy the connection once it has the reply, so the slot
    // is emptied first.
    activeConnection.clear();
    postProgramMessage(page, request->message(), request->mp1(), request->mp2());
    setCancelEnabled(false);
    return true;
}

bool startWorker()
{
    if (workerThread)
        return true;
    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("Worker"));
    auto *window = new WorkerWindow;
    window->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, window, &QObject::deleteLater);
    thread->start();
    if (!thread->isRunning()) {
        delete window;
        delete thread;
        return false;
    }
    workerThread = thread;
    workerWindowHandle = window;
    return true;
}

void stopWorker()
{
    if (!workerThread)
        return;
    workerWindowHandle = nullptr;
    workerThread->quit();
    // A running job may be waiting for the main thread (Cancel, the message
    // lines), so the main thread keeps serving it while it waits.
    while (!workerThread->wait(10))
        QCoreApplication::processEvents();
    // The window was deleted on the thread's way out.
    delete workerThread;
    workerThread = nullptr;
}
