/*
 * Turns a Zapline request into a TV action. The provider and service ids are mapped to a TV
 * service id, which is stored in param.TCServiceId. Link type "CH" opens the viewer on that
 * service; any other type is set as a deep link carrying all fields.
 */
#include "VELTZaplineTune.h"

#include "VELTLog.h"

CVELTZaplineTune::CVELTZaplineTune()
{
    VELT_LOGI("CVELTZaplineTune::CVELTZaplineTune");
}

CVELTZaplineTune::~CVELTZaplineTune()
{
    VELT_LOGI("CVELTZaplineTune::~CVELTZaplineTune");
}

std::string CVELTZaplineTune::m_GetServiceId(const zaplineParamStruct& param)
{
    CVELTTuneHelperInfo helperInfo;
    const std::string strServiceId =
        helperInfo.GetServiceIdFromOnTVProviderAndService(param.providerId, param.serviceId);
    VELT_LOGI("CVELTZaplineTune::m_GetServiceId === %s", strServiceId.c_str());
    return strServiceId;
}

bool CVELTZaplineTune::setDeepLinkZaplineChannel(zaplineParamStruct& param)
{
    param.TCServiceId = m_GetServiceId(param);
    // An empty id means the lookup failed, and neither the viewer nor a deep link is tried. param
    // keeps the empty id.
    if (param.TCServiceId.empty()) {
        VELT_LOGE("CVELTZaplineTune::setDeepLinkZaplineChannel TCServiceId is invalid");
        return false;
    }
    CVELTTuneHelperInfo helperInfo;
    if (param.linkType == "CH") {
        return helperInfo.LaunchTVViewer(param.TCServiceId);
    }
    return helperInfo.SetDeepLinkForZaplineTune(param);
}
