// What the second-generation tune helper and its tuners ask before and while
// they tune: how this TV receives television, the operator configuration, the
// country, ids for programme ids, Zapline deep links and the TV-viewer launch.
// Any thread; stateless, no locks.
#ifndef VELT_TUNEHELPERV2_TUNE_HELPER_INFO_H
#define VELT_TUNEHELPERV2_TUNE_HELPER_INFO_H

#include "VELTExport.h"

#include <json/json.h>

#include <string>
#include <vector>

enum TUNE_DEVICE_TYPE {
    TUNE_DEVICE_TYPE_UNKNOWN = -1,
    TUNE_DEVICE_TYPE_RF = 0,
    TUNE_DEVICE_TYPE_MBR = 1,
    TUNE_DEVICE_TYPE_MVPD = 2,
    TUNE_DEVICE_TYPE_RVU = 3
};

// A channel as the app describes it.
struct tuneInfoStruct {
    std::string channelNumber;  // major, or major and minor joined by '-'
    std::string sourceId;       // program source id
};

struct zaplineParamStruct {
    std::string TCServiceId;  // filled by the Zapline tuner
    std::string linkType;     // "CH" opens the channel in the TV viewer
    std::string providerId;
    std::string serviceId;
    std::string programId;
    std::string title = "zapline";
};

class VELT_API CVELTTuneHelperInfo {
public:
    CVELTTuneHelperInfo();
    ~CVELTTuneHelperInfo();

    static CVELTTuneHelperInfo& GetInstance();

    int GetTuneDeviceType();
    int GetSourceType();
    int GetAntennaMode();
    int GetServiceMode();
    std::string m_GetCountryCode();
    bool IsUSCountry();
    std::string GetMVPDType();
    Json::Value m_GetRemoteContentConfig();
    Json::Value m_GetFullChannelList();
    int GetChannelNumberByProgramSourceId(const std::string& id);
    unsigned long long GetServiceIdByProgrmaId(const std::string& programId);
    std::string GetServiceIdFromOnTVProviderAndService(const std::string& provider, const std::string& service);
    bool SetDeepLinkForZaplineTune(zaplineParamStruct& param);
    bool LaunchTVViewer(const std::string& serviceId);
    bool LaunchTVViewerByCallerId(const std::string& callerId);

    static std::vector<std::string> SplitFunction(const std::string& text, char separator);
    // Major and minor of a channel number ("7", "7-2"; a third piece is
    // ignored). False when a piece is not a decimal number of 0 .. 65535, the
    // range the TV service and the remote keep channel numbers in.
    VELT_LOCAL static bool SplitChannelNumber(const std::string& channelNumber, int& major, int& minor);

private:
    // An integer member of the configuration's "config"; -1 when unreadable.
    VELT_LOCAL int m_ConfigInt(const char* key);
    VELT_LOCAL bool m_LaunchTVViewerWith(const char* bundleKey, const std::string& value);
};

#endif
