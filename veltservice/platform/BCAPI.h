// Content-server client: operator configuration, channel lists, virtual
// channels and programme matching. Requests and answers are JSON texts. Each
// getter answers a process-wide object, or nullptr while the client is not
// available. The objects are safe to use from any thread.
#ifndef VELT_PLATFORM_BCAPI_H
#define VELT_PLATFORM_BCAPI_H

#include <cstdint>
#include <string>

class IBCRemoteContent {
public:
    virtual ~IBCRemoteContent() = default;
    virtual bool GetVersion(std::string& strVersion) = 0;
};

class IBCRemoteContentMSO {
public:
    virtual ~IBCRemoteContentMSO() = default;
    // True when strResult was filled; the configuration answer holds "config".
    virtual bool GetConfiguration(const std::string& strRequest, std::string& strResult) = 0;
    virtual bool GetFullChannelList(const std::string& strRequest, std::string& strResult) = 0;
    virtual bool GetTunableChannelList(const std::string& strRequest, std::string& strResult) = 0;
};

class IBCVirtualChannels {
public:
    virtual ~IBCVirtualChannels() = default;
    virtual bool GetServiceIdOfProviderService(const std::string& strRequest, std::string& strResult) = 0;
    virtual bool SetDeepLink(const std::string& strRequest) = 0;
};

class IBCMatchFinder {
public:
    virtual ~IBCMatchFinder() = default;
    // Fills nServiceId for the programme id; true on success.
    virtual bool ProgramIdToServiceId(int nReserved, const std::string& strProgramId, uint64_t& nServiceId) = 0;
    virtual bool GetTVServiceIdByProgramSourceId(const std::string& strRequest, std::string& strResult) = 0;
};

class BCAPI {
public:
    static IBCRemoteContent* GetRemoteContentAPI();
    static IBCRemoteContentMSO* GetRemoteContentMSOAPI();
    static IBCVirtualChannels* GetVirtualChannelsAPI();
    static IBCMatchFinder* GetMatchFinder();
};

#endif
