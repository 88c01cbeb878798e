/*
 * Builds the JSON result objects the library returns: either a code with its data, or a code with
 * a network connection status. In both, the error fields are added only when they carry text.
 */
#include "VELTCreateMessage.h"

#include <utility>

#include "VELTJsonShape.h"
#include "VELTLog.h"

CVELTCreateMessage::CVELTCreateMessage()
{
    VELT_LOGI("CVELTCreateMessage::CVELTCreateMessage");
}

CVELTCreateMessage::~CVELTCreateMessage()
{
    VELT_LOGI("CVELTCreateMessage::~CVELTCreateMessage");
}

// member is a literal: StaticString keeps jsoncpp from copying it.
static void SetIfNotEmpty(Json::Value& message, const char* member, const std::string& text)
{
    if (!text.empty()) {
        message[Json::StaticString(member)] = text;
    }
}

Json::Value CVELTCreateMessage::CreateMessage(int code, std::string data, std::string errorName,
                                              std::string errorMessage)
{
    // The shape is built once, on the first call, and then makes every message's code and data
    // members; data is moved into it.
    static const CVELTJsonShape shape{"code", "data"};
    Json::Value message = shape.Make(code, std::move(data));
    SetIfNotEmpty(message, "errorName", errorName);
    SetIfNotEmpty(message, "errorMessage", errorMessage);
    return message;
}

Json::Value CVELTCreateMessage::CreateNetworkMessage(int code, connection_type_e status, std::string errorName,
                                                     std::string errorMessage, std::string connectionType)
{
    Json::Value message(Json::objectValue);
    message["code"] = code;
    // The connection type is stored as its integer value, so a reader sees a number rather than a
    // name.
    message["status"] = static_cast<int>(status);
    SetIfNotEmpty(message, "errorName", errorName);
    SetIfNotEmpty(message, "errorMessage", errorMessage);
    SetIfNotEmpty(message, "connectionType", connectionType);
    return message;
}
