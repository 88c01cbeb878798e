// The operator (MSO) configuration and the channel lists the content-server
// client keeps: the one place that writes their request text, calls the
// client's operator object and reads its answer. Each caller keeps its own log
// texts and failure answers and passes the texts in; the TV status keeps the
// cached copy and watches kVELTOperatorConfigKey. Any thread; no state.
#ifndef VELT_COMMON_OPERATOR_CONFIG_H
#define VELT_COMMON_OPERATOR_CONFIG_H

#include <json/json.h>

#include <string>

// The settings key that changes whenever the operator configuration does.
extern const char kVELTOperatorConfigKey[];  // "db/mw/mso_config"

enum class EVELTOperatorCall { Configuration, FullChannelList, TunableChannelList };

// How the request {"activityID":0} is written: one line, or styled (multi-line).
enum class EVELTRequestStyle { OneLine, Styled };

// Log lines of one caller; nullptr logs nothing.
struct VELTOperatorLogs {
    const char* szNoObject = nullptr;  // error priority, when the client has no operator object
    const char* szRequest = nullptr;   // "%s" with the request text, before the call
};

// What one call of the operator object gave.
struct VELTOperatorAnswer {
    bool bObject = false;    // the client has its operator object
    bool bCalled = false;    // the call answered true
    std::string strResult;   // the answer text, as the client wrote it
};

std::string VELTOperatorRequest(EVELTRequestStyle eStyle);

// True when the content-server client has its operator object.
bool VELTOperatorAvailable();

// Calls the operator object with strRequest.
VELTOperatorAnswer VELTAskOperator(EVELTOperatorCall eCall, const std::string& strRequest,
                                   const VELTOperatorLogs& logs = VELTOperatorLogs());

// Calls it with the library's own request {"activityID":0}.
VELTOperatorAnswer VELTAskOperator(EVELTOperatorCall eCall, EVELTRequestStyle eStyle,
                                   const VELTOperatorLogs& logs = VELTOperatorLogs());

// The parsed answer text; *pParsed (when given) says whether it was JSON.
Json::Value VELTOperatorAnswerJson(const std::string& strResult, bool* pParsed = nullptr);

// The "config" member of a configuration answer text; null when the text is
// not JSON or holds no "config".
Json::Value VELTOperatorConfigOf(const std::string& strResult);

// The line-up id of a configuration: the JSON text in
// "str_additional_info_with_json_format", its "strLineUpID".
enum class EVELTLineup { Found, NoAdditionalInfo, NotJson, NoLineupId };
EVELTLineup VELTConfigLineup(const Json::Value& config, std::string* pLineup);

#endif
