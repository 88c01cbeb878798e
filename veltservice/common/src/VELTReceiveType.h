// How this TV receives channels, in one enumeration, and the rules by which
// each user tells it from the settings. The users look at the same settings
// in a different order, as each always has: the live-service mediator's
// channel data, the second-generation tune helper's tuner, the two
// channel-list helpers. The numbers are those of TUNE_DEVICE_TYPE and of the
// live-service mediator's channel type, so that an answer keeps them.
// Any thread; no state.
#ifndef VELT_COMMON_RECEIVE_TYPE_H
#define VELT_COMMON_RECEIVE_TYPE_H

#include <string>

enum class EVELTReceiveType {
    Unknown = -1,
    RF = 0,    // the TV's own aerial/cable tuner
    MBR = 1,   // an external box driven by the multi-brand remote
    MVPD = 2,  // an operator's box controlled over IP
    RVU = 3,   // an RVU client application
};

// What the receive type is told from.
struct VELTReceiveSettings {
    std::string strIpControl;   // IP-control setting: "RF", "IP", "MBR", "RVU", ...
    std::string strProvider;    // selected operator: "livetv_twc", ...
    std::string strDeviceType;  // "strDeviceType" of the operator configuration
    int nSource = -1;           // "source" of the operator configuration
};

// The live-service mediator's channel data: RF, MBR or MVPD.
EVELTReceiveType VELTReceiveTypeOfChannelData(const VELTReceiveSettings& settings);

// The second-generation tune helper: a device type other than "X" is the
// tuner; "X" is a box, which one the IP-control setting says.
EVELTReceiveType VELTReceiveTypeOfTuner(const VELTReceiveSettings& settings);

// The channel-list helpers: an operator over IP (IP control "IP" or the
// provider "livetv_twc"), a remote box (device type "X"), the tuner (source
// 0). The first generation looks at the tuner first.
enum class EVELTListOrder { OperatorFirst, TunerFirst };
EVELTReceiveType VELTReceiveTypeOfChannelList(const VELTReceiveSettings& settings, EVELTListOrder eOrder);

// True for an operator reached over IP.
bool VELTIsOperatorOverIp(const std::string& strIpControl, const std::string& strProvider);

// True for an operator-configuration source served by the multi-brand remote (13 to 16).
bool VELTIsMBRSource(int nSource);

// The number an answer carries (TUNE_DEVICE_TYPE, the channel type).
inline int VELTReceiveTypeNumber(EVELTReceiveType eType)
{
    return static_cast<int>(eType);
}

#endif
