#pragma once

// Plugs the CDDB jobs into the worker: 0x1000 reads the disc and looks it up
// (lookupDisc), 0x1001 asks the servers for their site lists
// (updateServerLists). Called once at start-up, after the worker has started.
void registerCddbJobs();
