// The TV-service proxies one user of the middleware holds (the TV-service
// mediator, the tune helper, the aerial and operator-box tuners): a main and a
// working source-control and service-navigation proxy, the service proxy and
// the window selector. A missing working proxy is made again on its next use,
// so a TV service that starts late is picked up.
// Any thread; making a proxy is serialised by the holder's mutex, and a
// working proxy once made stays until the holder is destroyed.
#ifndef VELT_COMMON_TVS_PROXY_HOLDER_H
#define VELT_COMMON_TVS_PROXY_HOLDER_H

#include "VELTExport.h"

#include <TVServiceAPI.h>

#include <mutex>
#include <string>

class VELT_API CVELTTVSProxyHolder {
public:
    // The first line an owner logs when its main source-control proxy cannot be made.
    explicit CVELTTVSProxyHolder(const char* createSourceFailText);
    // Destroys the navigation proxy, then the source-control proxy, then ends
    // the use of the middleware.
    virtual ~CVELTTVSProxyHolder();
    CVELTTVSProxyHolder(const CVELTTVSProxyHolder&) = delete;
    CVELTTVSProxyHolder& operator=(const CVELTTVSProxyHolder&) = delete;

    // Makes the main proxies with profile 1 and window 0 and copies them into
    // the working ones; true only when both were made.
    bool m_create();
    bool m_checkSourceControlproxy();
    bool m_checkServiceNavigationproxy();
    bool m_checkServiceproxy();
    // What follows is the library's own, shared by the proxies' users.

    // The service, source-control and navigation proxies a tune needs, in that
    // order; the first missing one logs its text and the answer is false.
    VELT_LOCAL bool m_checkTuneProxies(const char* szNoService, const char* szNoSource, const char* szNoNavigation);

    // The current TV-service source: the source state must read 1 and not
    // SOURCE_STATE_NONE, then the current source must be read.
    VELT_LOCAL bool m_getCurrentTVSource(ESource& eSource);
    // Switches to a TV-service source (0 .. 31) with the app id "NoAppId";
    // appId is only logged.
    VELT_LOCAL bool m_setSourceOnly(ESource eSource, const std::string& appId);
    // The optimum service for a channel number through the working navigation
    // proxy, and its service id (TC_SERVICE_ID_INVALID when the service data
    // holds none). False when the criteria cannot be made, or, with szNotFound
    // logged, when the TV service finds no service.
    VELT_LOCAL bool m_findOptimumService(int nMajor, int nMinor, const char* szNotFound, TCService& service,
                              TCServiceId& serviceId);
    // Sets the TV mode to (antenna, service) when either differs from current;
    // a failure is only logged (it never stops a tune).
    VELT_LOCAL void m_alignTvMode(const TSTvMode& current, int nAntennaMode, int nServiceMode);

    // Working proxies (null when not made).
    VELT_LOCAL ISourceControl* m_SourceControl() const;
    VELT_LOCAL IServiceNavigation* m_ServiceNavigation() const;
    VELT_LOCAL IService* m_Service() const;

protected:
    ISourceControl* m_pSourceControl = nullptr;
    ISourceControl* m_pMainSourceControl = nullptr;
    IServiceNavigation* m_pServiceNavigation = nullptr;
    IServiceNavigation* m_pMainServiceNavigation = nullptr;
    IService* m_pService = nullptr;
    int m_nWindow = 0;

private:
    VELT_LOCAL int m_profileOfWindow() const;

    const char* m_pCreateSourceFailText;
    mutable std::mutex m_proxyMutex;
};

#endif
