// The TV service's channel database: profile form, UCS-2 text, searches.
#include "EmuServiceDatabase.h"

#include "EmuValidate.h"

#include <cctype>
#include <cstdint>

namespace veltemu {
namespace {

// Message for any value that is neither a non-negative integer nor a string, and for any object
// that is not exactly one "ucs2" or "bytes_hex" member.
const char kValueKinds[] =
    "expected an integer from 0 to 18446744073709551615, a string, {\"ucs2\": text} or {\"bytes_hex\": hex}";

// A tag written as the library writes it: decimal without leading zeros.
bool ParseTag(const std::string& name, EServiceDataTag* tag)
{
    // Rejects empty names, names longer than three characters and leading zeros, so "12" parses
    // while "012" and "00" do not; "0" alone stays valid.
    if (name.empty() || name.size() > 3 || (name.size() > 1 && name[0] == '0')) {
        return false;
    }
    // Three digits at most keep the value below 1000, so the sum cannot overflow an int.
    int value = 0;
    for (char c : name) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    *tag = value;
    // The digits are stored in *tag before the range check; callers use the tag only when this
    // returns true.
    return value < SERVICE_DATA_TAG_COUNT;
}

bool IsNumber(const Json::Value& value)
{
    // Negative integers are refused; uintValue covers numbers above the signed 64-bit range, up to
    // 18446744073709551615.
    return value.type() == Json::uintValue || (value.type() == Json::intValue && value.asLargestInt() >= 0);
}

// Value 0..15 for 0-9, a-f or A-F, and -1 for any other character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool HexToBytes(const std::string& hex, std::string* bytes)
{
    // An odd length cannot form whole bytes: "abc" fails, while "0aFf" gives the two bytes 0x0a
    // and 0xff.
    if (hex.size() % 2 != 0) {
        return false;
    }
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        out.push_back(static_cast<char>(high * 16 + low));
    }
    // A null bytes pointer makes the call a pure check, as ValidateValue uses it; nothing is
    // written on failure.
    if (bytes != nullptr) {
        *bytes = std::move(out);
    }
    return true;
}

bool ValidateValue(const Json::Value& value, const std::string& path, std::string* error)
{
    // Integers and strings need no further check; anything else must be an object with a single
    // member naming its kind.
    if (IsNumber(value) || EmuIsString(value)) {
        return true;
    }
    if (value.type() != Json::objectValue || value.size() != 1) {
        return EmuInvalid(path, kValueKinds, error);
    }
    if (value.isMember("ucs2")) {
        const std::string member = EmuMemberPath(path, "ucs2");
        // The text is converted with a null output only to prove that every character fits UCS-2;
        // "é" passes, while a character outside the basic plane fails.
        return EmuExpectString(value["ucs2"], member, error) &&
               (EmuUtf8ToUcs2(value["ucs2"].asString(), nullptr) ||
                EmuInvalid(member, "not UTF-8 text that UCS-2 can hold", error));
    }
    if (value.isMember("bytes_hex")) {
        const std::string member = EmuMemberPath(path, "bytes_hex");
        return EmuExpectString(value["bytes_hex"], member, error) &&
               (HexToBytes(value["bytes_hex"].asString(), nullptr) ||
                EmuInvalid(member, "expected pairs of hexadecimal digits", error));
    }
    // A one-member object whose member is neither "ucs2" nor "bytes_hex".
    return EmuInvalid(path, kValueKinds, error);
}

// Expects a value that EmuValidateServices accepted: the last branch reads "bytes_hex" without
// looking for it, and the conversion results are not checked.
EmuServiceValue ValueFromJson(const Json::Value& value)
{
    EmuServiceValue out;
    if (IsNumber(value)) {
        // The kind keeps its default, Number.
        out.number = value.asLargestUInt();
    } else if (EmuIsString(value)) {
        out.kind = EmuServiceValue::Kind::Text;
        out.bytes = value.asString();
    } else if (value.isMember("ucs2")) {
        out.kind = EmuServiceValue::Kind::Ucs2;
        EmuUtf8ToUcs2(value["ucs2"].asString(), &out.bytes);
    } else {
        out.kind = EmuServiceValue::Kind::Bytes;
        HexToBytes(value["bytes_hex"].asString(), &out.bytes);
    }
    return out;
}

// A number condition only matches a Number value, and a text condition only matches a non-number
// value.
bool ConditionHolds(const EmuServiceValue& value, const TCCriteriaHelper::Condition& condition)
{
    using Kind = TCCriteriaHelper::ValueKind;
    const bool isNumber = value.kind == EmuServiceValue::Kind::Number;
    switch (condition.kind) {
    case Kind::Int:
        // A negative Int condition never matches, since stored numbers are unsigned.
        return isNumber && condition.nValue >= 0 &&
               value.number == static_cast<unsigned long long>(condition.nValue);
    case Kind::U64:
        return isNumber && value.number == condition.u64;
    case Kind::Text:
        if (value.kind == EmuServiceValue::Kind::Ucs2) {
            std::string utf8;
            // UCS-2 values compare as their UTF-8 text, so "Café" matches the stored bytes 00 43
            // 00 61 00 66 00 E9; bytes that fail to convert never match.
            return EmuUcs2ToUtf8(value.bytes, &utf8) && utf8 == condition.strValue;
        }
        // Text and Bytes values compare byte for byte with the condition's string.
        return !isNumber && value.bytes == condition.strValue;
    }
    return false;
}

}  // namespace

bool EmuValidateServices(const Json::Value& services, const std::string& path, std::string* error)
{
    if (services.type() != Json::arrayValue) {
        return EmuInvalid(path, "expected an array", error);
    }
    // Stops at the first fault, so *error names only that one service and member.
    for (Json::ArrayIndex i = 0; i < services.size(); ++i) {
        const std::string servicePath = EmuIndexPath(path, i);
        if (!EmuExpectObject(services[i], servicePath, error)) {
            return false;
        }
        for (const std::string& name : services[i].getMemberNames()) {
            const std::string tagPath = EmuMemberPath(servicePath, name);
            EServiceDataTag tag = 0;
            // Every member name must be a tag, so a service object allows no other member.
            if (!ParseTag(name, &tag)) {
                return EmuInvalid(tagPath, "expected a tag from 0 to 121 in decimal", error);
            }
            if (!ValidateValue(services[i][name], tagPath, error)) {
                return false;
            }
        }
    }
    return true;
}

// One record per array element, keyed by tag, so a record holds each tag at most once; names that
// are not tags are skipped silently rather than reported.
std::vector<EmuServiceRecord> EmuServicesFromJson(const Json::Value& services)
{
    std::vector<EmuServiceRecord> records;
    if (services.type() != Json::arrayValue) {
        return records;
    }
    for (const Json::Value& service : services) {
        EmuServiceRecord record;
        for (const std::string& name : service.getMemberNames()) {
            EServiceDataTag tag = 0;
            if (ParseTag(name, &tag)) {
                record[tag] = ValueFromJson(service[name]);
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}

// Each character becomes two bytes, high byte first: "é" (C3 A9) gives lead bits 0x03, then (0x03
// << 6) | 0x29 = 0xE9, stored as 00 E9. On failure *ucs2 is left as it was.
bool EmuUtf8ToUcs2(const std::string& utf8, std::string* ucs2)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        unsigned code = 0;
        std::size_t length = 0;
        // The lead byte's pattern gives the length: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx
        // three; the mask keeps only its payload bits.
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if ((lead & 0xe0) == 0xc0) {
            code = lead & 0x1f;
            length = 2;
        } else if ((lead & 0xf0) == 0xe0) {
            code = lead & 0x0f;
            length = 3;
        } else {
            return false;  // invalid, or four bytes: outside the plane UCS-2 holds
        }
        // A sequence cut off by the end of the text is rejected before its continuation bytes are
        // read.
        if (i + length > utf8.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            // Each continuation byte must match 10xxxxxx, and it adds six bits to the code.
            if ((next & 0xc0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3f);
        }
        // The smallest code each length may carry: C0 80 decodes to 0, which is below 0x80, so it
        // is refused as overlong.
        const unsigned smallest = length == 1 ? 0 : length == 2 ? 0x80 : 0x800;
        if (code < smallest || (code >= 0xd800 && code <= 0xdfff)) {
            return false;  // overlong form or a surrogate
        }
        out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xff));
        i += length;
    }
    if (ucs2 != nullptr) {
        *ucs2 = std::move(out);
    }
    return true;
}

// Reverses EmuUtf8ToUcs2: each big-endian pair becomes one to three UTF-8 bytes, so 20 AC becomes
// E2 82 AC.
bool EmuUcs2ToUtf8(const std::string& ucs2, std::string* utf8)
{
    if (ucs2.size() % 2 != 0) {
        return false;
    }
    std::string out;
    for (std::size_t i = 0; i < ucs2.size(); i += 2) {
        const unsigned code = (static_cast<unsigned char>(ucs2[i]) << 8) | static_cast<unsigned char>(ucs2[i + 1]);
        if (code >= 0xd800 && code <= 0xdfff) {
            return false;
        }
        // Below 0x80 takes one byte and below 0x800 takes two; all other codes take three, because
        // a pair holds no more than 0xFFFF.
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xe0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
        }
    }
    *utf8 = std::move(out);
    return true;
}

// An empty condition list matches every record; a condition on a tag that the record lacks fails
// the whole match.
bool EmuServiceMatches(const EmuServiceRecord& record, const TCCriteriaHelper& criteria)
{
    for (const TCCriteriaHelper::Condition& condition : criteria.Conditions()) {
        auto it = record.find(condition.tag);
        if (it == record.end() || !ConditionHolds(it->second, condition)) {
            return false;
        }
    }
    return true;
}

// Numbers go in as numbers; Text, Ucs2 and Bytes go in as their stored bytes, so a UCS-2 name is
// handed over unconverted.
TCServiceData EmuFetchedData(const EmuServiceRecord& record, const TCCriteriaHelper& criteria)
{
    TCServiceData data;
    const auto add = [&data](EServiceDataTag tag, const EmuServiceValue& value) {
        if (value.kind == EmuServiceValue::Kind::Number) {
            data.SetNumber(tag, value.number);
        } else {
            data.SetBytes(tag, value.bytes);
        }
    };
    // Without fetch tags, every tag of the record is added, in ascending tag order as the map
    // keeps them.
    if (criteria.FetchTags().empty()) {
        for (const auto& entry : record) {
            add(entry.first, entry.second);
        }
        return data;
    }
    // Otherwise the tags are added in the criteria's order, and tags the record lacks are left out
    // without error.
    for (EServiceDataTag tag : criteria.FetchTags()) {
        auto it = record.find(tag);
        if (it != record.end()) {
            add(tag, it->second);
        }
    }
    return data;
}

TCServiceId EmuServiceIdOf(const EmuServiceRecord& record)
{
    auto it = record.find(SERVICE_DATA_SERVICE_ID);
    // A service id stored as text or bytes counts as absent.
    return it == record.end() || it->second.kind != EmuServiceValue::Kind::Number ? TC_SERVICE_ID_INVALID
                                                                                   : it->second.number;
}

Json::Value EmuNumberJson(unsigned long long number)
{
    // 5 becomes a signed Int64, while 2^63 exceeds INT64_MAX and stays UInt64, so no number turns
    // negative.
    return number <= static_cast<unsigned long long>(INT64_MAX) ? Json::Value(static_cast<Json::Int64>(number))
                                                                : Json::Value(static_cast<Json::UInt64>(number));
}

Json::Value EmuChannelJson(const EmuServiceRecord& record)
{
    const EServiceDataTag kServiceName = 16;
    Json::Value channel(Json::objectValue);
    const std::pair<EServiceDataTag, const char*> numbers[] = {{SERVICE_DATA_MAJOR_NUMBER, "major"},
                                                               {SERVICE_DATA_MINOR_NUMBER, "minor"}};
    for (const auto& number : numbers) {
        auto it = record.find(number.first);
        // Major and minor appear only when they are stored as numbers; a channel number held as
        // text is left out.
        if (it != record.end() && it->second.kind == EmuServiceValue::Kind::Number) {
            channel[number.second] = EmuNumberJson(it->second.number);
        }
    }
    auto name = record.find(kServiceName);
    std::string text;
    // The name is taken from Text as it is, or from Ucs2 converted to UTF-8; a Bytes name, or
    // UCS-2 that fails to convert, leaves "name" out.
    if (name != record.end() && name->second.kind == EmuServiceValue::Kind::Text) {
        channel["name"] = name->second.bytes;
    } else if (name != record.end() && name->second.kind == EmuServiceValue::Kind::Ucs2 &&
               EmuUcs2ToUtf8(name->second.bytes, &text)) {
        channel["name"] = text;
    }
    return channel;
}

}  // namespace veltemu
