/*
 * Reads the table of contents first and asks the servers only after that, and only with "Use
 * CDDB"; a failed read returns just the request, without table or record.
 */
#include "cddb/discRefresh.h"

#include "cd/cdDrive.h"

RefreshResult refreshDisc(const RefreshRequest &request, CancelToken &token, const MatchChooser &chooseMatch)
{
    RefreshResult result;
    result.request = request;
    auto toc = std::make_shared<DiscToc>();
    if (!readDisc(*toc, driveNameFromBox(request.driveText)))
        return result;
    result.toc = toc;
    if (request.useCddb) {
        LookupResult found = lookupOnServers(*toc, request.cddb, token, chooseMatch);
        result.disc = std::move(found.disc);
        result.match = found.match;
    }
    return result;
}
