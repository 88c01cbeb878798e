/*
 * Counts the transfers each caller, and all callers together, have in flight, under one
 * process-wide mutex. Each take compares the counts with limits read from vconf at that moment. A
 * granted slot is a shared pointer whose deleter gives the count back, so a slot lasts as long as
 * its last holder. Idle time and caller time-outs are turned into seconds here as well.
 */
#include "VELTHttpLimits.h"

#include <vconf.h>

#include <map>
#include <mutex>

#include "VELTLog.h"

namespace {

struct Limit {
    const char* strKey;
    int nDefault;
};

const Limit kIdleSeconds{"db/velt/http/idle_timeout_seconds", 60};
const Limit kPerCaller{"db/velt/http/max_transfers_per_caller", 16};
const Limit kTotal{"db/velt/http/max_transfers", 64};

// Read at each use: the platform may change a limit at any time.
int Current(const Limit& limit)
{
    int nValue = 0;
    // A failed read, zero or a negative value falls back to the default, so a limit is never below
    // one.
    if (vconf_get_int(limit.strKey, &nValue) != VCONF_OK || nValue <= 0) {
        return limit.nDefault;
    }
    return nValue;
}

struct Slots {
    std::mutex mutex;
    std::map<std::string, int> byCaller;
    int nTotal = 0;
};

// Never destroyed: a worker may give a slot back while the process exits.
Slots& TheSlots()
{
    static Slots* pSlots = new Slots();
    return *pSlots;
}

void GiveBack(const std::string& strCaller)
{
    Slots& slots = TheSlots();
    std::lock_guard<std::mutex> lock(slots.mutex);
    --slots.nTotal;
    auto found = slots.byCaller.find(strCaller);
    // A caller's entry is erased when its count reaches zero, so the map holds only callers with
    // transfers in flight.
    if (found != slots.byCaller.end() && --found->second <= 0) {
        slots.byCaller.erase(found);
    }
}

}  // namespace

long VELTHttpIdleSeconds()
{
    return Current(kIdleSeconds);
}

int32_t VELTTimeoutSeconds(int nMilliseconds, int32_t nFallback)
{
    if (nMilliseconds <= 0) {
        return nFallback;
    }
    // 1500 ms gives 1 s, 500 ms gives 1 s, 2999 ms gives 2 s, and 0 gives nFallback.
    return nMilliseconds < 1000 ? 1 : nMilliseconds / 1000;
}

VELTTransferSlot VELTTakeTransferSlot(const std::string& strCaller)
{
    const int nPerCaller = Current(kPerCaller);
    const int nTotal = Current(kTotal);
    Slots& slots = TheSlots();
    {
        std::lock_guard<std::mutex> lock(slots.mutex);
        // operator[] inserts a zero entry for a new caller, which the refusal branch erases again
        // so that refused callers leave nothing behind.
        int& nOfCaller = slots.byCaller[strCaller];
        if (nOfCaller >= nPerCaller || slots.nTotal >= nTotal) {
            VELT_LOGE("caller [%s] has %d of %d transfers in flight, all callers %d of %d: refused",
                      strCaller.c_str(), nOfCaller, nPerCaller, slots.nTotal, nTotal);
            if (nOfCaller == 0) {
                slots.byCaller.erase(strCaller);
            }
            return nullptr;
        }
        ++nOfCaller;
        ++slots.nTotal;
    }
    return VELTTransferSlot(new std::string(strCaller), [](std::string* pCaller) {
        GiveBack(*pCaller);
        delete pCaller;
    });
}
