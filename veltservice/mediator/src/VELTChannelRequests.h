// What the tune mediator, the tune helpers and their tuners hand on for a
// channel they cannot tune themselves: an operator channel URL to the REST
// engine, a channel number to the RVU client application. Any thread; no
// shared state.
#ifndef VELT_MEDIATOR_CHANNEL_REQUESTS_H
#define VELT_MEDIATOR_CHANNEL_REQUESTS_H

#include <json/json.h>

#include <string>

#include "VELTAction.h"

// {"module": "REST", "func": "send", "params": {"requrl": url, "Method": "GET",
//  "smartHdParam": {"isUse": false}}}
Json::Value VELTMakeChannelUrlRequest(const std::string& strUrl);

// Replaces the caller's request with the URL request (its "id" kept) and
// hands the same action to the REST engine, so the caller's identity travels
// with it. False only when there is no REST mediator.
bool VELTSendChannelUrl(action& act, const std::string& strUrl);

// Asks the RVU client to tune: bundle {"shef_type": "tune", "shef_value": chNum}.
// The launcher's result (negative on failure).
int VELTLaunchRVUClient(const std::string& strChNum);

#endif
