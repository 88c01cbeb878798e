/*
 * Turns operator answers into channel lists. It reads the operator configuration's "config"
 * object, builds RF or MBR lists from the content-server client's channel arrays, collects the
 * operator box's channel texts from its loopback HTTP service and answers MBR source-id lookups.
 * The list functions append into a caller's Json::Value and map without taking any lock, so the
 * shown callers hold their own list mutex around them. The MVPD path has two steps:
 * ZQRequestMVPDList sends the request, and the reply text later goes through ZQParseMVPDAnswer,
 * whose object ZQFillFromMVPD copies into the current list. CZQOneShotTimer keeps one GLib timeout
 * id behind a mutex, so Start, Remove and the firing callback agree on whether a timer is pending.
 */
#include "ZQChannelList.h"

#include <glib.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>

#include "VELTInternalRestMgr.h"
#include "VELTJsonMember.h"
#include "VELTJsonText.h"
#include "VELTLog.h"
#include "VELTOperatorConfig.h"

namespace {

// Marks "no pending timer" in m_nId. GLib source ids are positive, so a negative value cannot
// collide with a real timer.
const int kNoTimer = -100;

// The success of getStringData is ignored and strValue starts empty, so callers receive an empty
// text when the member is absent or not a string.
std::string TextMember(const Json::Value& object, const char* name)
{
    std::string strValue;
    getStringData(getMemberValue(object, name), &strValue);
    return strValue;
}

// A programme source id as the whole decimal text of a JSON string.
bool ProgramSourceId(const Json::Value& channel, int& nId)
{
    std::string strId;
    if (!getStringData(getMemberValue(channel, "str_program_source_id"), &strId) || strId.empty()) {
        return false;
    }
    // errno is cleared first so that an ERANGE from this strtol call can be told apart from a
    // stale one.
    errno = 0;
    char* pEnd = nullptr;
    const long nValue = std::strtol(strId.c_str(), &pEnd, 10);
    // Rejects trailing text and values that overflow long or int. For example, "12a" stops at 'a'
    // and is rejected, "-5" gives -5, and "99999999999" fits a 64-bit long but exceeds INT_MAX, so
    // it is rejected.
    if (errno != 0 || *pEnd != '\0' || nValue < INT_MIN || nValue > INT_MAX) {
        return false;
    }
    nId = static_cast<int>(nValue);
    return true;
}

}  // namespace

Json::Value ZQReadMsoConfig()
{
    VELT_LOGI("Get MSO Config - Start!!");
    Json::Value config;
    VELTOperatorLogs logs;
    logs.szNoObject = "GetRemoteContentMSOAPI is NULL !!";
    const VELTOperatorAnswer reply = VELTAskOperator(EVELTOperatorCall::Configuration, EVELTRequestStyle::OneLine, logs);
    if (reply.bObject) {
        const Json::Value answer = VELTOperatorAnswerJson(reply.strResult);
        VELT_LOGI("parsed data : %s", VELTOneLineJson(answer).c_str());
        const Json::Value& member = getMemberValue(answer, "config");
        // config stays null unless "config" is an object. An empty object is still returned as it
        // is and is only logged.
        if (!member.isObject()) {
            VELT_LOGE("get RemoteContentConfig error");
        } else {
            config = member;
            if (config.empty()) {
                VELT_LOGE("m_VanticMsoConfig is Empty!!");
            }
        }
    }
    VELT_LOGI("Get MSO Config - End!!");
    return config;
}

void ZQBuildRemoteList(EVELTReceiveType eKind, const std::string& strCountryCode, Json::Value& list,
                       std::map<int, std::string>& mbrFullChMap)
{
    VELTOperatorLogs logs;
    logs.szNoObject = "Failed to get BCRemoteContent_MSOAPI";
    // RF asks for the tunable list; every other kind, MBR included, asks for the full list.
    const VELTOperatorAnswer reply =
        VELTAskOperator(eKind == EVELTReceiveType::RF ? EVELTOperatorCall::TunableChannelList
                                                      : EVELTOperatorCall::FullChannelList,
                        EVELTRequestStyle::OneLine, logs);
    if (!reply.bObject) {
        return;
    }
    const Json::Value jsonChList = VELTOperatorAnswerJson(reply.strResult);
    VELT_LOGI("jsonChList = %s", VELTOneLineJson(jsonChList).c_str());

    const bool bUS = strCountryCode == "US";
    const Json::Value& channels = getMemberValue(jsonChList, "channel_array");
    // A null list becomes an array so that append and the final empty() check work. Entries
    // already in the list are kept, so callers that want a fresh list assign an empty array first.
    if (list.isNull()) {
        list = Json::Value(Json::arrayValue);
    }
    // Walked in order rather than looked up by index: lists run to 100,000
    // channels. Gaps of a sparse array are null, skipped either way.
    for (auto it = channels.isArray() ? channels.begin() : Json::Value::const_iterator();
         channels.isArray() && it != channels.end(); ++it) {
        const Json::Value& channel = *it;
        if (!channel.isObject()) {
            continue;
        }
        const std::string strChannelNumber = TextMember(channel, "str_channel_number");
        if (bUS) {
            if (eKind == EVELTReceiveType::RF) {
                VELT_LOGI("strInfo = %s (%s-%s)", strChannelNumber.c_str(), TextMember(channel, "str_major").c_str(),
                          TextMember(channel, "str_minor").c_str());
                // Only US RF entries without a channel number are dropped. In the US, the MBR
                // branch appends even an empty text.
                if (strChannelNumber.empty()) {
                    continue;
                }
            }
            list.append(strChannelNumber);
            continue;
        }
        int nProgramSourceId = 0;
        if (!ProgramSourceId(channel, nProgramSourceId)) {
            VELT_LOGE("Failed to get channel info = %s", VELTOneLineJson(channel).c_str());
            continue;
        }
        list.append(nProgramSourceId);
        // Only MBR outside the US fills the map. It is never cleared here, and a later channel
        // with the same id overwrites the earlier one. For example, id "501" with channel "7-1"
        // stores map[501] = "7-1".
        if (eKind == EVELTReceiveType::MBR) {
            mbrFullChMap[nProgramSourceId] = strChannelNumber;
        }
    }
    VELT_LOGI("m_curChannelList = %s", VELTOneLineJson(list).c_str());
    if (list.empty()) {
        VELT_LOGE("m_curChannelList size is 0!!");
    }
}

void ZQFillFromMVPD(const Json::Value& mvpdChList, Json::Value& list)
{
    if (list.isNull()) {
        list = Json::Value(Json::arrayValue);
    }
    const Json::Value& channels = getMemberValue(mvpdChList, "mvpd_channel_array");
    // Entries that are not strings are skipped. A missing or non-array member leaves list as an
    // empty array.
    for (Json::ArrayIndex i = 0; channels.isArray() && i < channels.size(); ++i) {
        if (channels[i].isString()) {
            list.append(channels[i]);
        }
    }
    VELT_LOGI("m_curChannelList = %d", static_cast<int>(list.size()));
    VELT_LOGI("m_curChannelList = %s", VELTOneLineJson(list).c_str());
}

std::string ZQMVPDChannelListUrl()
{
    // The operator box's local channel service on the TV itself.
    return std::string("http://127.0.0.1:4000/") + "api/v1/" + "info/" + "getChannels";
}

void ZQRequestMVPDList(VELTReplyFunction pfnReply, void* pContext)
{
    // When the manager is absent, no request is sent and pfnReply is never called, so the list
    // waits for the next rebuild.
    if (CVELTInternalRestMgr::GetInstance() == nullptr) {
        VELT_LOGE("!!!!!!!!!!!!!!! REST MGR ERROR!!!!!!!!!!!!!!");
        return;
    }
    Json::Value params(Json::objectValue);
    params["requrl"] = ZQMVPDChannelListUrl();
    params["smartHdParam"]["isUse"] = false;
    params["Method"] = "GET";
    params["reqId"] = "";
    VELTSendOwnRequest(params, pfnReply, pContext);
    VELT_LOGI("m_getMVPDChannelList Finish!");
}

bool ZQParseMVPDAnswer(const char* szClassName, const std::string& strText, Json::Value& mvpdChList)
{
    Json::Value answer;
    // The parse result is not checked. A text that leaves answer without an "rsp" object fails at
    // the next test.
    VELTParseJson(strText, answer);
    VELT_LOGI("%s::m_MVPDChannelListCallback(), rsp_data : %s", szClassName, strText.c_str());
    const Json::Value& rsp = getMemberValue(answer, "rsp");
    if (!rsp.isObject()) {
        VELT_LOGE("Failed to get Server Data!!!!!!!!!!!!! - [rsp]");
        return false;
    }
    const Json::Value& data = getMemberValue(rsp, "data");
    if (!data.isObject()) {
        VELT_LOGE("Failed to get Server Data!!!!!!!!!!!!! - [rsp][data]");
        return false;
    }
    const Json::Value& channels = getMemberValue(data, "channels");
    Json::Value collected(Json::arrayValue);
    VELT_LOGI("chList.Size : %d", channels.isArray() ? static_cast<int>(channels.size()) : 0);
    for (Json::ArrayIndex i = 0; channels.isArray() && i < channels.size(); ++i) {
        // The box lists channel texts; anything else has no text to show.
        if (!channels[i].isString()) {
            continue;
        }
        VELT_LOGI("tmpData : %s", channels[i].asCString());
        collected.append(channels[i]);
    }
    // mvpdChList is replaced only after both checks pass. A missing "channels" still succeeds with
    // an empty array. For example, {"rsp":{"data":{"channels":["5","6",7]}}} gives
    // {"mvpd_channel_array":["5","6"]}.
    mvpdChList = Json::Value(Json::objectValue);
    mvpdChList["mvpd_channel_array"] = collected;
    VELT_LOGI("m_MVPDChList : %s", VELTOneLineJson(mvpdChList).c_str());
    if (collected.empty()) {
        VELT_LOGE("channellist size is 0!!");
    }
    return true;
}

Json::Value ZQMBRChannelNumber(const char* szClassName, const Json::Value& params,
                               const std::map<int, std::string>& mbrFullChMap)
{
    VELT_LOGI("%s::m_getMBRChannelNumber() : %s", szClassName, VELTOneLineJson(params).c_str());
    VELT_LOGI("m_MBRFullChMap.size : %d", static_cast<int>(mbrFullChMap.size()));
    Json::Value result(Json::objectValue);
    // The defaults are the not-found answer. On a hit, chNum changes from the number -1 to the
    // stored text. For example, source_id 501 with map[501] = "7-1" gives
    // {"chNum":"7-1","stat":true}.
    result["chNum"] = -1;
    result["stat"] = false;
    int nSourceId = 0;
    if (!getIntData(getMemberValue(params, "source_id"), &nSourceId)) {
        VELT_LOGE("Failed to Parse source_id.");
        return result;
    }
    auto it = mbrFullChMap.find(nSourceId);
    if (it != mbrFullChMap.end()) {
        result["chNum"] = it->second;
        result["stat"] = true;
    }
    return result;
}

CZQOneShotTimer::CZQOneShotTimer(const char* szIdName) : m_szIdName(szIdName) {}

void CZQOneShotTimer::Start(int nIntervalMs, bool bRestart, Callback callback, void* data)
{
    VELT_LOGI("Set Timer interval : %d", nIntervalMs);
    // The lock spans the remove and the add, so a concurrent Start or Remove never sees a removed
    // id still stored.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nId != kNoTimer) {
        // Without restart, the pending timer keeps its own callback and data, and this call's
        // arguments are dropped.
        if (!bRestart) {
            VELT_LOGI("Timer is already working. %s(%d)", m_szIdName, m_nId);
            return;
        }
        g_source_remove(static_cast<guint>(m_nId));
        m_nId = kNoTimer;
    }
    // A negative interval is clamped to 0, which fires on the next main-loop iteration.
    m_nId = static_cast<int>(g_timeout_add(static_cast<guint>(nIntervalMs < 0 ? 0 : nIntervalMs), callback, data));
    VELT_LOGI("Set new Timer, %s(%d)", m_szIdName, m_nId);
}

void CZQOneShotTimer::Remove()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // This is a no-op when nothing is pending, so calling Remove twice is harmless.
    if (m_nId != kNoTimer) {
        g_source_remove(static_cast<guint>(m_nId));
        m_nId = kNoTimer;
    }
}

void CZQOneShotTimer::Fired()
{
    // A restart may already have replaced this firing's id with a new one.
    GSource* pCurrent = g_main_current_source();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (pCurrent != nullptr && static_cast<int>(g_source_get_id(pCurrent)) == m_nId) {
        m_nId = kNoTimer;
    }
}

int CZQOneShotTimer::Id() const
{
    // The value can be stale as soon as the lock is released, so callers use it only for logging.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nId;
}
