#include "core/report.h"

#include "core/strings.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

std::atomic<int> errorCounter{1};
std::mutex linesMutex;
report::LineSetter statusLine;
report::LineSetter errorLine;

// The text as the report buffer holds it; a text too long for it is cut at
// a whole UTF-8 character.
std::string fitted(const QString &text, std::size_t reserved)
{
    return cutUtf8(text.toStdString(), std::size_t(report::kBufferSize - 1) - reserved);
}

void setLine(const report::LineSetter &setter, const QString &text)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        setter(text);
        return;
    }
    // The lines belong to the main thread: from another thread the text is
    // set there before the caller goes on, so reports keep their order.
    QMetaObject::invokeMethod(
        app, [&setter, &text] { setter(text); }, Qt::BlockingQueuedConnection);
}

} // namespace

void showStatus(const QString &message)
{
    const std::string text = fitted(message, 0);

    report::LineSetter setter;
    {
        std::lock_guard lock(linesMutex);
        setter = statusLine;
    }
    if (!setter) {
        std::fprintf(stdout, "%s\n", text.c_str());
        std::fflush(stdout);
        return;
    }
    setLine(setter, QString::fromUtf8(text));
}

void showError(const QString &message)
{
    const int number = errorCounter.fetch_add(1);
    const std::string prefix = std::to_string(number) + ". ";
    const std::string text = fitted(message, prefix.size());

    report::LineSetter setter;
    {
        std::lock_guard lock(linesMutex);
        setter = errorLine;
    }
    if (!setter) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        return;
    }
    setLine(setter, QString::fromUtf8(prefix + text));
}

namespace report {

void attachLines(LineSetter status, LineSetter error)
{
    std::lock_guard lock(linesMutex);
    statusLine = std::move(status);
    errorLine = std::move(error);
    if (errorLine)
        errorCounter = 1;
}

void detachLines()
{
    attachLines({}, {});
}

int nextErrorNumber()
{
    return errorCounter.load();
}

void clearErrorLine()
{
    LineSetter setter;
    {
        std::lock_guard lock(linesMutex);
        setter = errorLine;
    }
    if (setter)
        setLine(setter, QString());
}

} // namespace report
