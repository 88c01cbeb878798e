#include "VELTJsonText.h"

#include <memory>

bool VELTParseJson(const std::string& text, Json::Value& out)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    out = Json::Value();
    if (!reader->parse(text.data(), text.data() + text.size(), &out, &errors)) {
        out = Json::Value();
        return false;
    }
    return true;
}

std::string VELTOneLineJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}
