/*
 * Hands registerWorkerJob two message ids, each paired with the function doing that job.
 */
#include "app/cddbJobs.h"

#include "core/messages.h"
#include "app/worker.h"
#include "cddb/discRefresh.h"
#include "cddb/serverListUpdate.h"

void registerCddbJobs()
{
    registerWorkerJob(msg::lookupDisc, lookupDisc);
    registerWorkerJob(msg::updateServerLists, updateServerLists);
}
