#include "VELTJsonText.h"

#include <memory>

bool VELTParseJson(const std::string& text, Json::Value& out)
{
    // One reader per thread: making one costs more than a small parse.
    thread_local const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    out = Json::Value();
    if (!reader->parse(text.data(), text.data() + text.size(), &out, nullptr)) {
        out = Json::Value();
        return false;
    }
    return true;
}

std::string VELTOneLineJson(const Json::Value& value)
{
    thread_local const Json::StreamWriterBuilder builder = [] {
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        return b;
    }();
    return Json::writeString(builder, value);
}
