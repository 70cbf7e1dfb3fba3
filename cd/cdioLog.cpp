/*
 * Gives libcdio one process-wide log handler, which prints errors to standard error and drops
 * lower levels.
 */
#include "cd/cdioLog.h"

#include <cdio/cdio.h>
// After cdio.h, which it needs.
#include <cdio/logging.h>
#include <cstdio>
#include <mutex>

namespace {

void logToStandardError(cdio_log_level_t level, const char *message)
{
    // Levels ascend in severity, so CDIO_LOG_ASSERT passes too.
    if (level >= CDIO_LOG_ERROR)
        std::fprintf(stderr, "libcdio: %s\n", message ? message : "");
}

} // namespace

void installCdioLogHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] { cdio_log_set_handler(logToStandardError); });
}
