/*
 * Builds the answer envelopes: a fixed error object, or an object pairing the request's func with
 * its outcome.
 */
#include "VELTEnvelope.h"

#include <utility>

#include "VELTJsonShape.h"

Json::Value VELTFuncErrorEnvelope()
{
    Json::Value jsonResult(Json::objectValue);
    jsonResult["rsp"] = "func error";
    return jsonResult;
}

static const CVELTJsonShape& AnswerShape()
{
    static const CVELTJsonShape shape{"req", "rsp"};
    return shape;
}

Json::Value VELTAnswer(std::string_view func, Json::Value&& outcome)
{
    // A string_view need not end in a NUL, so its bytes are copied by begin and end pointers.
    return AnswerShape().Make(Json::Value(func.data(), func.data() + func.size()), std::move(outcome));
}

Json::Value VELTAnswer(Json::StaticString szFunc, Json::Value&& outcome)
{
    return AnswerShape().Make(szFunc, std::move(outcome));
}
