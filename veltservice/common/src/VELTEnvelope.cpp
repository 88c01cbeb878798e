#include "VELTEnvelope.h"

#include <utility>

#include "VELTJsonShape.h"

Json::Value VELTFuncErrorEnvelope()
{
    Json::Value jsonResult(Json::objectValue);
    jsonResult["rsp"] = "func error";
    return jsonResult;
}

Json::Value VELTAnswer(const std::string& strFunc, Json::Value outcome)
{
    static const CVELTJsonShape shape{"req", "rsp"};
    return shape.Make(strFunc, std::move(outcome));
}
