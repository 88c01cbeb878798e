#include "VELTEnvelope.h"

Json::Value VELTFuncErrorEnvelope()
{
    Json::Value jsonResult(Json::objectValue);
    jsonResult["rsp"] = "func error";
    return jsonResult;
}
