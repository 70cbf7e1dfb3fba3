#pragma once

#include "cd/discToc.h"
#include "cddb/cddbTypes.h"

#include <memory>
#include <mutex>

class QObject;
class ActiveConnection;

// What the disc refresh job hands to the CD page. The job works on its own
// copies and publishes them here, under lookupHandOverMutex, just before the
// worker posts its reply (0x1000); the page takes them on the reply with
// takeLookupResults() and destroys what it took. The lock matters when two
// Refresh clicks follow each other: the second job may finish while the page
// still handles the first reply.
extern std::mutex lookupHandOverMutex;
extern std::unique_ptr<DiscToc> lookupToc;               // none when reading the disc failed
extern std::unique_ptr<CddbConnection> lookupConnection; // none without a record from a server
extern CddbMatch lookupMatch;                            // category, title and id of the disc read

struct LookupResults {
    std::unique_ptr<DiscToc> toc;
    std::unique_ptr<CddbConnection> connection;
    CddbMatch match;
};

// The page's side: moves the three out (lookupToc and lookupConnection are
// none afterwards; lookupMatch is kept). toc is none when no job left a disc
// since the last take.
LookupResults takeLookupResults();

// The job of 0x1000 on the worker thread: reads the CD page's drive box
// (115) and "Use CDDB" (113) on the page's own thread, reads the disc's table
// of contents (failures are on the error line; lookupToc is then none) and,
// with "Use CDDB" ticked, looks the disc up (lookupOnServers).
void lookupDisc(QObject *cdPage, ActiveConnection &slot);
