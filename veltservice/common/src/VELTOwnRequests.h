// The library's own HTTP requests (the channel-list helpers asking the
// operator box), sent through the internal manager with a reply callback that
// carries its context. Any thread; the reply comes on the manager's worker.
#ifndef VELT_COMMON_OWN_REQUESTS_H
#define VELT_COMMON_OWN_REQUESTS_H

#include <json/json.h>

#include <string>

using VELTReplyFunction = void (*)(void* pContext, const std::string& strReply);

// params as CVELTInternalRestMgr::Send reads them; "success", "error" or
// "fail". pfnReply(pContext, text) receives the reply rendered as indented
// JSON text, failures included.
std::string VELTSendOwnRequest(const Json::Value& params, VELTReplyFunction pfnReply, void* pContext);

#endif
