/*
 * Writes a JSON value as one compact line, with UTF-8 characters left unescaped.
 */
#include "EmuJsonText.h"

namespace veltemu {

std::string EmuCompactJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

}  // namespace veltemu
