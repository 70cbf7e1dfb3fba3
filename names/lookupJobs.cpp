#include "names/lookupJobs.h"

namespace {

// Queued signals copy their arguments through the meta-type system.
void registerMetaTypes()
{
    qRegisterMetaType<RefreshRequest>();
    qRegisterMetaType<RefreshResult>();
    qRegisterMetaType<SiteListResult>();
    qRegisterMetaType<CddbSettings>();
    qRegisterMetaType<CddbMatch>();
    qRegisterMetaType<std::vector<CddbMatch>>();
    qRegisterMetaType<MatchPromise>();
}

} // namespace

void fulfilChoice(std::promise<CddbMatch> &promise, const CddbMatch &choice)
{
    try {
        promise.set_value(choice);
    } catch (const std::future_error &) {
        // Fulfilled before: the first value stands.
    }
}

LookupJobs::LookupJobs()
{
    registerMetaTypes();
}

LookupJobs::~LookupJobs() = default;
