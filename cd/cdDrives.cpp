/*
 * Copies libcdio's null-terminated device array into strings, frees the array and returns the
 * names sorted without duplicates.
 */
#include "cd/cdDrives.h"

#include "cd/cdioLog.h"

#include <algorithm>
#include <cdio/cdio.h>

std::vector<std::string> listCdDrives()
{
    installCdioLogHandler();
    std::vector<std::string> drives;
    char **devices = cdio_get_devices(DRIVER_DEVICE);
    if (!devices)
        return drives;
    for (char **device = devices; *device; ++device)
        drives.emplace_back(*device);
    cdio_free_device_list(devices);
    std::sort(drives.begin(), drives.end());
    // unique drops only neighbouring duplicates, so the sort must come first.
    drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
    return drives;
}
