/*
 * Answers device questions that each read one system-information string. CallDeviceAPI reads
 * "func", answers getModel with "NotSupport" before the table lookup, finds the reading in
 * kDeviceReadings, and answers through VELTAnswer with either the value or "error". An unknown
 * name answers "device_fail".
 */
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

const char kGetModel[] = "getModel";  // never answered: always "NotSupport"

// In the order the operation name is compared (after getModel: names match
// exactly, so the order changes no answer).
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
    const Json::Value& jsonRequest = act.jsonRequest;

    std::string_view strFunc;  // the request's own text
    if (!VELTReadText(getMemberValue(jsonRequest, "func"), &strFunc)) {
        return VELTFuncErrorEnvelope();
    }
    VELT_LOGI("CallDeviceAPI strFunc : %s", strFunc.data());

    // This is checked before the table, and the table has no getModel row, so the lookup never
    // sees this name.
    if (strFunc == kGetModel) {
        VELT_LOGE("Not support getModel API - FMS requirements");
        return VELTAnswer(Json::StaticString(kGetModel), "NotSupport");
    }
    // Names are matched exactly. For example, "getModelInfo" reads the product BOM code.
    const DeviceReading* reading = VELTFindOperation(kDeviceReadings, strFunc);
    if (reading == nullptr) {
        // An unknown name is echoed back in the answer together with "device_fail".
        return VELTAnswer(strFunc, "device_fail");
    }
    const Json::StaticString szFunc(reading->szFunc);
    const VELTPlatformText value = VELTReadInfoString(reading->eKey);
    VELT_LOGI("system_info_get_value_string ret : %d", value.nRet);
    // A failed call and a successful call that gives no string both answer "error"; only the log
    // tells them apart.
    if (value.nRet != SYSTEM_INFO_ERROR_NONE) {
        VELT_LOGI("fail to call system_info_get_value_string");
        return VELTAnswer(szFunc, "error");
    }
    if (!value.bPresent) {
        return VELTAnswer(szFunc, "error");
    }
    VELT_LOGI("%s : %s", reading->strKeyName, value.strValue.c_str());
    return VELTAnswer(szFunc, value.strValue);
}
