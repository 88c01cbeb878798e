// The TV service's channel database: service records from their profile form,
// and the searches the middleware runs over them (criteria matching, fetched
// tags). Pure functions and plain values; any thread.
#ifndef VELT_EMULATOR_EMU_SERVICE_DATABASE_H
#define VELT_EMULATOR_EMU_SERVICE_DATABASE_H

#include <TVServiceAPI.h>

#include <json/json.h>

#include <map>
#include <string>
#include <vector>

namespace veltemu {

// One tag's value as the profile gives it; the kind decides how text
// conditions compare with it.
struct EmuServiceValue {
    enum class Kind { Number, Text, Ucs2, Bytes };
    Kind kind = Kind::Number;
    unsigned long long number = 0;
    std::string bytes;  // Text: 8-bit text; Ucs2: UCS-2 big-endian; Bytes: raw
};

using EmuServiceRecord = std::map<EServiceDataTag, EmuServiceValue>;

// Checks the profile's "services" array: objects whose member names are tags
// in decimal (0 .. 121) and whose values are an integer 0 .. 2^64-1, a string,
// {"ucs2": text} or {"bytes_hex": hex}. *error reads "path[i].tag: what".
bool EmuValidateServices(const Json::Value& services, const std::string& path, std::string* error);
// The records of a validated array, in profile order.
std::vector<EmuServiceRecord> EmuServicesFromJson(const Json::Value& services);

// UTF-8 text as UCS-2 big-endian bytes; false for text that is not UTF-8 or
// holds a character outside the basic multilingual plane.
bool EmuUtf8ToUcs2(const std::string& utf8, std::string* ucs2);
// UCS-2 big-endian bytes as UTF-8; false for an odd length or a surrogate.
bool EmuUcs2ToUtf8(const std::string& ucs2, std::string* utf8);

// True when every condition of the criteria holds for the record.
bool EmuServiceMatches(const EmuServiceRecord& record, const TCCriteriaHelper& criteria);
// The fetched tags the record has (every tag when nothing is fetched).
TCServiceData EmuFetchedData(const EmuServiceRecord& record, const TCCriteriaHelper& criteria);
// The record's service id (tag 12), or TC_SERVICE_ID_INVALID.
TCServiceId EmuServiceIdOf(const EmuServiceRecord& record);
// A number of the database (a service id, a channel number) as JSON that is
// never negative; numbers that fit a signed one stay plain integers, so that
// they compare equal to parsed JSON.
Json::Value EmuNumberJson(unsigned long long number);
// The channel a person watching would see: {"major", "minor", "name"}, each
// where the record has it (the name from tag 16, UCS-2 or 8-bit text).
Json::Value EmuChannelJson(const EmuServiceRecord& record);

}  // namespace veltemu

#endif
