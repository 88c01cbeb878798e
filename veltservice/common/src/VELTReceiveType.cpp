/*
 * Each function checks the same VELTReceiveSettings in its own fixed order and returns at the
 * first match, so identical settings can give different types. For example, IP control "IP" with
 * device type "P" is RF for channel data and for the tuner, but MVPD for a channel list asked
 * operator first.
 */
#include "VELTReceiveType.h"

EVELTReceiveType VELTReceiveTypeOfChannelData(const VELTReceiveSettings& settings)
{
    const std::string& ipControl = settings.strIpControl;
    const std::string& deviceType = settings.strDeviceType;
    if (ipControl == "RF") {
        return EVELTReceiveType::RF;
    }
    if (deviceType == "P" || deviceType == "Y" || deviceType == "N") {
        return EVELTReceiveType::RF;
    }
    // Source 0 wins over IP control "IP" here, so IP control "IP" with source 0 gives RF.
    if (settings.nSource == 0) {
        return EVELTReceiveType::RF;
    }
    if (ipControl == "IP") {
        return EVELTReceiveType::MVPD;
    }
    if (ipControl == "MBR" || deviceType == "X") {
        return EVELTReceiveType::MBR;
    }
    return EVELTReceiveType::Unknown;
}

EVELTReceiveType VELTReceiveTypeOfTuner(const VELTReceiveSettings& settings)
{
    // Any device type but "X", empty included, is RF; RVU can only come from this function.
    if (settings.strDeviceType != "X") {
        return EVELTReceiveType::RF;
    }
    static const struct {
        const char* ipControl;
        EVELTReceiveType eType;
    } kByIpControl[] = {
        {"IP", EVELTReceiveType::MVPD},
        {"MBR", EVELTReceiveType::MBR},
        {"RVU", EVELTReceiveType::RVU},
    };
    for (const auto& entry : kByIpControl) {
        if (settings.strIpControl == entry.ipControl) {
            return entry.eType;
        }
    }
    return EVELTReceiveType::Unknown;
}

EVELTReceiveType VELTReceiveTypeOfChannelList(const VELTReceiveSettings& settings, EVELTListOrder eOrder)
{
    // With TunerFirst, source 0 gives RF before the operator check; with OperatorFirst the same
    // settings with IP control "IP" give MVPD.
    if (eOrder == EVELTListOrder::TunerFirst && settings.nSource == 0) {
        return EVELTReceiveType::RF;
    }
    if (VELTIsOperatorOverIp(settings.strIpControl, settings.strProvider)) {
        return EVELTReceiveType::MVPD;
    }
    if (settings.strDeviceType == "X") {
        return EVELTReceiveType::MBR;
    }
    if (settings.nSource == 0) {
        return EVELTReceiveType::RF;
    }
    return EVELTReceiveType::Unknown;
}

bool VELTIsOperatorOverIp(const std::string& strIpControl, const std::string& strProvider)
{
    return strIpControl == "IP" || strProvider == "livetv_twc";
}

bool VELTIsMBRSource(int nSource)
{
    // Sources 13, 14, 15 and 16 only; -1, which getSource gives when no source is known, falls
    // outside.
    return nSource >= 13 && nSource <= 16;
}
