#include "VELTDeviceMediator.h"

#include <system_info.h>

#include <cstring>
#include <string>
#include <utility>

#include "VELTEnvelope.h"
#include "VELTDispatch.h"
#include "VELTJsonMember.h"
#include "VELTLog.h"
#include "VELTPlatformRead.h"

namespace {

struct DeviceReading {
    const char* szFunc;
    system_info_key_e eKey;
    const char* strKeyName;
};

// In the order the operation name is compared; getModel sits between the first two.
const DeviceReading kDeviceReadings[] = {
    {"getModelInfo", SYSTEM_INFO_KEY_PRODUCT_CODE_BOM, "SYSTEM_INFO_KEY_PRODUCT_CODE_BOM"},
    {"getModelSeries", SYSTEM_INFO_KEY_MODEL_SERIES_INFO, "SYSTEM_INFO_KEY_MODEL_SERIES_INFO"},
    {"getPanelType", SYSTEM_INFO_KEY_PANEL_TYPE_STRING, "SYSTEM_INFO_KEY_PANEL_TYPE_STRING"},
    {"getSWVersionModel", SYSTEM_INFO_KEY_SW_VERSION_MODEL, "SYSTEM_INFO_KEY_SW_VERSION_MODEL"},
};

}  // namespace

CVELTDeviceMediator::~CVELTDeviceMediator()
{
    VELT_LOGI("CVELTDeviceMediator::~CVELTDeviceMediator IN");
}

Json::Value CVELTDeviceMediator::CallDeviceAPI(action& act)
{
    VELT_LOGI("CVELTDeviceMediator CallDeviceAPI");
    Json::Value jsonOutcome;  // "device_fail" unless a reading answers
    const Json::Value& jsonRequest = act.jsonRequest;

    std::string strFunc;
    if (!getStringData(getMemberValue(jsonRequest, "func"), &strFunc)) {
        return VELTFuncErrorEnvelope();
    }
    VELT_LOGI("CallDeviceAPI strFunc : %s", strFunc.c_str());

    if (strFunc == "getModel") {
        VELT_LOGE("Not support getModel API - FMS requirements");
        jsonOutcome = "NotSupport";
    } else if (const DeviceReading* reading = VELTFindOperation(kDeviceReadings, strFunc)) {
        const VELTPlatformText value = VELTReadInfoString(reading->eKey);
        VELT_LOGI("system_info_get_value_string ret : %d", value.nRet);
        if (value.nRet != SYSTEM_INFO_ERROR_NONE) {
            VELT_LOGI("fail to call system_info_get_value_string");
            jsonOutcome = "error";
        } else if (!value.bPresent) {
            jsonOutcome = "error";
        } else {
            VELT_LOGI("%s : %s", reading->strKeyName, value.strValue.c_str());
            jsonOutcome = value.strValue;
        }
    } else {
        jsonOutcome = "device_fail";
    }

    return VELTAnswer(strFunc, std::move(jsonOutcome));
}
