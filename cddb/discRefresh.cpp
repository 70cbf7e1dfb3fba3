#include "cddb/discRefresh.h"

#include "cd/cdDrive.h"
#include "cddb/cddbLookup.h"
#include "core/shared.h"
#include "ui/pages/controlId.h"

#include <QObject>
#include <QThread>
#include <QVariant>

std::mutex lookupHandOverMutex;
std::unique_ptr<DiscToc> lookupToc;
std::unique_ptr<CddbConnection> lookupConnection;
CddbMatch lookupMatch;

namespace {

constexpr int kUseCddb = 113;
constexpr int kDriveBox = 115;

struct PageChoice {
    std::string driveText;
    bool useCddb = false;
};

// The two controls belong to the main thread: they are read there while the
// worker waits. Only through their properties, so this stays free of widgets.
PageChoice readPageChoice(QObject *cdPage)
{
    PageChoice choice;
    if (!cdPage)
        return choice;
    auto read = [cdPage, &choice] {
        if (const QObject *box = findControlObject(cdPage, kDriveBox))
            choice.driveText = box->property("currentText").toString().toStdString();
        if (const QObject *check = findControlObject(cdPage, kUseCddb))
            choice.useCddb = check->property("checked").toBool();
    };
    if (QThread::currentThread() == cdPage->thread())
        read();
    else
        QMetaObject::invokeMethod(cdPage, read, Qt::BlockingQueuedConnection);
    return choice;
}

void publish(LookupResults results)
{
    std::lock_guard lock(lookupHandOverMutex);
    lookupToc = std::move(results.toc);
    lookupConnection = std::move(results.connection);
    lookupMatch = results.match;
}

} // namespace

LookupResults takeLookupResults()
{
    std::lock_guard lock(lookupHandOverMutex);
    LookupResults results;
    results.toc = std::move(lookupToc);
    results.connection = std::move(lookupConnection);
    results.match = lookupMatch;
    return results;
}

void lookupDisc(QObject *cdPage, ActiveConnection &slot)
{
    LookupResults results;
    results.toc = std::make_unique<DiscToc>();
    const PageChoice choice = readPageChoice(cdPage);
    if (!readDisc(*results.toc, driveNameFromBox(choice.driveText))) {
        results.toc.reset();
        publish(std::move(results));
        return;
    }
    if (choice.useCddb)
        lookupOnServers(*results.toc, cdPage, slot, results.connection, results.match);
    publish(std::move(results));
}
