#pragma once

// The CDDB types the pages and jobs share: the disc record and a query's
// match (cddb/discInfo.h) and the conversation that delivers them
// (cddb/cddbConnection.h).
#include "cddb/cddbConnection.h"
#include "cddb/discInfo.h"
