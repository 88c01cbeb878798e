#include "VELTJsonText.h"

#include <memory>

std::string VELTCompactJson(const Json::Value& value)
{
    // One builder per thread: making one costs more than the writing.
    thread_local const Json::StreamWriterBuilder builder = [] {
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        return b;
    }();
    return Json::writeString(builder, value);
}

std::string VELTStyledJson(const Json::Value& value)
{
    return value.toStyledString();
}

bool VELTParseJson(const std::string& text, Json::Value* out)
{
    thread_local const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    Json::Value value;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, nullptr)) {
        *out = Json::Value();
        return false;
    }
    *out = value;
    return true;
}
