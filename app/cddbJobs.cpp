#include "app/cddbJobs.h"

#include "app/core/messages.h"
#include "app/worker.h"
#include "cddb/discRefresh.h"

void registerCddbJobs()
{
    registerWorkerJob(msg::lookupDisc, lookupDisc);
}
