/*
 * Lists the CD devices libcdio finds, either on the spot or by taking the result of a search
 * started earlier on another thread, held in one future that both public functions share.
 */
#include "cd/cdDrives.h"

#include "cd/cdioLog.h"

#include <algorithm>
#include <cdio/cdio.h>
#include <future>

namespace {

// Drives listed ahead, on a thread of their own, for the first listing.
std::future<std::vector<std::string>> &prefetched()
{
    static std::future<std::vector<std::string>> drives;
    return drives;
}

std::vector<std::string> findCdDrives()
{
    // Must come before the search, since libcdio's default handler ends the process on an error.
    installCdioLogHandler();
    std::vector<std::string> drives;
    char **devices = cdio_get_devices(DRIVER_DEVICE);
    if (!devices)
        return drives;
    for (char **device = devices; *device; ++device)
        drives.emplace_back(*device);
    cdio_free_device_list(devices);
    std::sort(drives.begin(), drives.end());
    drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
    return drives;
}

} // namespace

void prefetchCdDrives()
{
    if (!prefetched().valid())
        prefetched() = std::async(std::launch::async, findCdDrives);
}

std::vector<std::string> listCdDrives()
{
    // get() waits for a search still running and leaves the future invalid, so the next call
    // searches afresh.
    if (prefetched().valid())
        return prefetched().get();
    return findCdDrives();
}
