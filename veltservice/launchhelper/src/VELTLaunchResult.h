// Result objects of the launch path: {"result": code, "desc": text}. A check
// that passes answers the integer 0 instead. Any thread.
#ifndef VELT_LAUNCHHELPER_LAUNCH_RESULT_H
#define VELT_LAUNCHHELPER_LAUNCH_RESULT_H

#include <json/json.h>

#include <cstddef>

inline Json::Value VELTLaunchResult(int nResult, const char* desc)
{
    Json::Value result(Json::objectValue);
    result["result"] = nResult;
    if (desc != nullptr) {
        result["desc"] = desc;
    }
    return result;
}

inline bool VELTCheckPassed(const Json::Value& value)
{
    return value.isInt() && value.asInt() == 0;
}

// One row of a code-to-result table; code is what the lower layer answered.
struct VELTResultRow {
    int code;
    int result;
    const char* desc;  // nullptr: the result carries no "desc"
};

// The row for code, else {-1, abnormal}. A row {code, 0, nullptr} is a pass: the integer 0.
template <size_t N>
Json::Value VELTMapResult(const VELTResultRow (&rows)[N], int code, const char* abnormal)
{
    for (const VELTResultRow& row : rows) {
        if (row.code == code) {
            return row.result == 0 && row.desc == nullptr ? Json::Value(0) : VELTLaunchResult(row.result, row.desc);
        }
    }
    return VELTLaunchResult(-1, abnormal);
}

#endif
