// JSON as one line of text, the way the TV's services hand JSON answers over:
// compact, UTF-8 left as it is. Pure; any thread.
#ifndef VELT_EMULATOR_EMU_JSON_TEXT_H
#define VELT_EMULATOR_EMU_JSON_TEXT_H

#include <json/json.h>

#include <string>

namespace veltemu {

std::string EmuCompactJson(const Json::Value& value);

}  // namespace veltemu

#endif
