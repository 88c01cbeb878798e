/*
 * With the TV not current, the source control switches to the TV with the service; otherwise the
 * navigation proxy, made on demand, sets it, a found TCService taking precedence over the id. Each
 * log text is optional and every failure path returns false.
 */
#include "VELTServiceTune.h"

#include "VELTLog.h"

bool VELTTuneService(CVELTTVSProxyHolder& holder, bool bTvCurrent, int nCurrentSource, const VELTServiceTune& tune)
{
    if (!bTvCurrent) {
        ISourceControl* pSource = holder.m_SourceControl();
        // Without szNoSourceProxy, a missing proxy does not stop here; it fails below and is
        // reported through szSetSourceFail.
        if (pSource == nullptr && tune.szNoSourceProxy != nullptr) {
            VELT_LOGE("%s", tune.szNoSourceProxy);
            return false;
        }
        if (tune.szNotTv != nullptr) {
            VELT_LOGI(tune.szNotTv, nCurrentSource);
        }
        if (pSource == nullptr ||
            pSource->SetSource(SOURCE_TYPE_TV, tune.serviceId, tune.strAppId) < tune.nSourceSwitched) {
            if (tune.szSetSourceFail != nullptr) {
                VELT_LOGE(tune.szSetSourceFail, tune.serviceId);
            }
            return false;
        }
        return true;
    }
    IServiceNavigation* pNavigation = holder.m_checkServiceNavigationproxy() ? holder.m_ServiceNavigation() : nullptr;
    if (tune.szTvCurrent != nullptr) {
        VELT_LOGI(tune.szTvCurrent, nCurrentSource);
    }
    // A navigation proxy that cannot be made yields 0, so it fails the same way as a set-service
    // result below 1.
    const int nRet = pNavigation == nullptr ? 0
                     : tune.pService != nullptr
                         ? pNavigation->SetService(*tune.pService, 0, 0, tune.strAppId)
                         : pNavigation->SetService(tune.serviceId, 0, 0, tune.strAppId);
    if (nRet < 1) {
        if (tune.szSetServiceFail != nullptr) {
            VELT_LOGE("%s", tune.szSetServiceFail);
        }
        return false;
    }
    return true;
}
