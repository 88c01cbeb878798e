// What both channel-list helpers share: the operator configuration and the RF
// and MBR channel lists of the content-server client, the MVPD list of the
// operator box on the TV's loopback interface, and their one-shot GLib timers.
// Any thread; the functions keep no state, a timer guards its source id.
#ifndef VELT_ZQHELPER_CHANNEL_LIST_H
#define VELT_ZQHELPER_CHANNEL_LIST_H

#include <json/json.h>

#include <map>
#include <mutex>
#include <string>

#include "VELTOwnRequests.h"
#include "VELTReceiveType.h"

// The "config" object of the operator configuration; null when the client is
// missing, the answer is not JSON or holds no "config" object.
Json::Value ZQReadMsoConfig();

// Appends the RF (tunable) or MBR (full, any other kind) channel list of the content-server
// client: channel-number texts in the US, programme source ids elsewhere. MBR
// outside the US also records programme source id -> channel number.
void ZQBuildRemoteList(EVELTReceiveType eKind, const std::string& strCountryCode, Json::Value& list,
                       std::map<int, std::string>& mbrFullChMap);

// Appends every text of mvpdChList["mvpd_channel_array"], in order.
void ZQFillFromMVPD(const Json::Value& mvpdChList, Json::Value& list);

// "http://127.0.0.1:4000/api/v1/info/getChannels"
std::string ZQMVPDChannelListUrl();

// Asks the operator box for its channel list through the internal HTTP
// manager; the reply text reaches pfnReply(pContext, text) on the manager's
// worker thread.
void ZQRequestMVPDList(VELTReplyFunction pfnReply, void* pContext);

// The operator box's reply as {"mvpd_channel_array": [texts]}; false (and
// mvpdChList untouched) when the reply holds no server data.
bool ZQParseMVPDAnswer(const char* szClassName, const std::string& strText, Json::Value& mvpdChList);

// The answer of "getMBRChannelNumber" for params.
Json::Value ZQMBRChannelNumber(const char* szClassName, const Json::Value& params,
                               const std::map<int, std::string>& mbrFullChMap);

// A one-shot timer on the GLib main loop with the helpers' log texts; the id
// is -100 while none is pending. Any thread.
class CZQOneShotTimer {
public:
    typedef int (*Callback)(void* data);  // GSourceFunc

    // szIdName names the member in the log ("m_nTimerIdResetCacheData").
    explicit CZQOneShotTimer(const char* szIdName);

    // restart removes a pending timer first; otherwise a pending one stays.
    void Start(int nIntervalMs, bool bRestart, Callback callback, void* data);
    void Remove();
    // Called first by the timer's callback on the main loop: forgets the id
    // when it is still this firing's. The callback then returns 0 (done).
    void Fired();
    int Id() const;

private:
    const char* m_szIdName;
    mutable std::mutex m_mutex;
    int m_nId = -100;
};

#endif
