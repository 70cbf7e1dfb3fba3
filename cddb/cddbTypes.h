#pragma once

#include "cddb/discInfo.h"

// One conversation with a CDDB server. For now it only carries the disc read
// from it; cddb/cddbConnection.h takes its place once the TCP connection is
// built.
struct CddbConnection {
    DiscInfo disc;
};
