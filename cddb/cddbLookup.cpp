#include "cddb/cddbLookup.h"

#include "cddb/cddbTypes.h"

// The lookup over the servers is not there yet: a disc read with "Use CDDB"
// ticked is named from the CD page's own fields, as without it.
void lookupOnServers(const DiscToc &, QObject *, ActiveConnection &, std::unique_ptr<CddbConnection> &connection,
                     CddbMatch &match)
{
    connection.reset();
    match = CddbMatch{};
}
