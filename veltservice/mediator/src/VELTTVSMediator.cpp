/*
 * Bridges JSON requests to the TV-service source-control, service-navigation and service proxies
 * that the base class holds. CallTVSAPI parses "func" and "params" and passes them to a small name
 * table, whose entries call the source, service and search methods; each result is wrapped with
 * VELTAnswer. Source values are translated between the platform window numbering and the
 * TV-service ESource numbering through m_stTable. SetSourcenMajor, SetSourcenSeek and SetChannel
 * switch sources or channels for the tune mediator. Service search turns FetchParam and WhereParam
 * into a TCCriteriaHelper using the type codes in ServiceDataTypeMap, then reads the fetched tags
 * of the found record back into JSON text.
 */
#include "VELTTVSMediator.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "VELTDispatch.h"
#include "VELTEnvelope.h"
#include "VELTJsonMember.h"
#include "VELTChannelNumber.h"
#include "VELTJsonText.h"
#include "VELTLog.h"
#include "VELTServiceTune.h"

// Type code of each tag: 0 none, 1 boolean, 2 unsigned 8-bit, 3 signed 32-bit,
// 4 unsigned 32-bit, 5 unsigned 16-bit, 6 unsigned 64-bit, 7 UCS-2 character
// array, 8 8-bit string, 9 UCS-2 string, 10 .. 30 32-bit enumerations.
const int ServiceDataTypeMap[SERVICE_DATA_TAG_COUNT] = {
    0,  10, 5,  11, 3,  12, 13, 5,  1,  1,   // 0-9
    5,  1,  6,  5,  5,  5,  7,  5,  5,  14,  // 10-19
    5,  5,  15, 1,  1,  1,  1,  1,  1,  1,   // 20-29
    1,  16, 2,  1,  17, 18, 1,  5,  5,  19,  // 30-39
    5,  5,  5,  5,  1,  20, 7,  21, 5,  5,   // 40-49
    5,  5,  1,  5,  5,  5,  22, 5,  0,  0,   // 50-59
    0,  1,  0,  4,  4,  6,  0,  0,  6,  9,   // 60-69
    0,  23, 0,  0,  0,  5,  0,  0,  0,  0,   // 70-79
    0,  0,  0,  0,  0,  4,  24, 7,  7,  6,   // 80-89
    8,  1,  1,  25, 26, 27, 0,  0,  5,  2,   // 90-99
    2,  1,  4,  5,  5,  0,  4,  0,  0,  5,   // 100-109
    7,  5,  5,  0,  28, 29, 0,  30, 4,  4,   // 110-119
    4,  1                                    // 120-121
};

// Each row pairs a platform window source value (column 0) with its TV-service value (column 1).
// This table holds the single TV pair.
const int CVELTTVSMediator::m_stSourceTable[][2] = {
    {PL_WINDOW_SOURCE_TV, SOURCE_TYPE_TV},
};
// Indexed by mapping-table id. Only the first slot is given, so the remaining slots are null
// pointers.
const int (*const CVELTTVSMediator::m_stTable[PL_WINDOW_MAPPING_TABLE_MAX])[2] = {m_stSourceTable};
// Row counts matching m_stTable. The slots not given are zero, so a lookup in those tables runs no
// loop and answers 0.
const unsigned CVELTTVSMediator::m_stTableSize[PL_WINDOW_MAPPING_TABLE_MAX] = {1};

namespace {

// Size of the UTF-8 buffer that m_readTag fills for one UCS-2 field.
const unsigned kNameBufferBytes = 512;
const char kFetchParam[] = "FetchParam";
const char kWhereParam[] = "WhereParam";

// Names for the codes stored in ServiceDataTypeMap. Every code from 10 through TYPE_ENUM_LAST is
// an enumeration, read as a signed 32-bit value.
enum TypeCode {
    TYPE_NONE = 0,
    TYPE_BOOL = 1,
    TYPE_U8 = 2,
    TYPE_S32 = 3,
    TYPE_U32 = 4,
    TYPE_U16 = 5,
    TYPE_U64 = 6,
    TYPE_UCS2_ARRAY = 7,
    TYPE_STRING = 8,
    TYPE_UCS2_STRING = 9,
    TYPE_ENUM_LAST = 30
};

// Guards every index into ServiceDataTypeMap, since the tags come from request text.
bool IsKnownTag(int nTag)
{
    return nTag >= 0 && nTag < SERVICE_DATA_TAG_COUNT;
}

// True for codes 1 to 5 (boolean, unsigned 8-bit, signed 32-bit, unsigned 32-bit, unsigned 16-bit)
// and for 10 to 30. For example, 6 (unsigned 64-bit) and 8 (8-bit string) give false, while 12
// gives true.
bool IsIntTyped(int nCode)
{
    return (nCode >= TYPE_BOOL && nCode <= TYPE_U16) || (nCode > TYPE_UCS2_STRING && nCode <= TYPE_ENUM_LAST);
}

// Service id of a record: all ones when it has none.
TCServiceId ServiceIdOf(const TCServiceData& data)
{
    TCServiceId id = TC_SERVICE_ID_INVALID;
    // After a failed Get the id is reset, so only a value that was actually read is returned.
    if (!data.Get(SERVICE_DATA_SERVICE_ID, id)) {
        id = TC_SERVICE_ID_INVALID;
    }
    return id;
}

}  // namespace

// A failed first read of the current source is only logged; the object is still built.
CVELTTVSMediator::CVELTTVSMediator() : CVELTTVSProxyHolder("TVS CreateSourceControl fail!")
{
    m_create();
    if (!m_initSourceVconf()) {
        VELT_LOGE("CVELTTVSMediator::m_create m_initSourceVconf fail");
    }
}

CVELTTVSMediator::~CVELTTVSMediator() = default;

// The source read here is discarded; only whether it could be read and converted is reported.
bool CVELTTVSMediator::m_initSourceVconf()
{
    _PL_WINDOW_Source eSource = PL_WINDOW_SOURCE_TV;
    return m_getCurrentSource(eSource);
}

// A missing "func" gives the error envelope. Unreadable "params" and an unknown name both answer
// false under the name.
Json::Value CVELTTVSMediator::CallTVSAPI(action& act)
{
    const Json::Value& jsonRequest = act.jsonRequest;
    std::string strFunc;
    if (!getStringData(getMemberValue(jsonRequest, "func"), &strFunc)) {
        return VELTFuncErrorEnvelope();
    }
    VELT_LOGI("func = %s", strFunc.c_str());
    Json::Value params;
    if (!getJsonData(getMemberValue(jsonRequest, "params"), &params)) {
        return VELTAnswer(strFunc, false);
    }

    using Operation = VELTOperation<Json::Value (*)(CVELTTVSMediator&, const Json::Value&)>;
    // In the order the operation name is compared.
    static const Operation kOperations[] = {
        {"getCurrentSourceInfo",
         [](CVELTTVSMediator& self, const Json::Value& params) -> Json::Value {
             int nType = 0;
             // Without a readable "type" the answer is -1, the same value that
             // m_getCurrentSourceInfo uses for failure.
             return getIntData(getMemberValue(params, "type"), &nType)
                        ? self.m_getCurrentSourceInfo(static_cast<RESULT_TYPE>(nType))
                        : -1;
         }},
        {"setSource",
         [](CVELTTVSMediator& self, const Json::Value& params) -> Json::Value {
             int nSource = -1;
             std::string strAppId = "NoAppId";
             getIntData(getMemberValue(params, "ESource"), &nSource);
             getStringData(getMemberValue(params, "Appid"), &strAppId);
             return self.m_setSource(static_cast<ESource>(nSource), strAppId);
         }},
        {"setService",
         [](CVELTTVSMediator& self, const Json::Value& params) -> Json::Value {
             std::string strServiceId;
             std::string strAppId = "NoAppId";
             getStringData(getMemberValue(params, "Appid"), &strAppId);
             // The service id is text parsed by strtoull with base 0, so "0x10" and "16" both give
             // 16 and a leading 0 means octal. A missing id answers false without calling
             // m_setService.
             return getStringData(getMemberValue(params, "Serviceid"), &strServiceId) &&
                    self.m_setService(std::strtoull(strServiceId.c_str(), nullptr, 0), strAppId);
         }},
        {"findService",
         [](CVELTTVSMediator& self, const Json::Value& params) { return self.m_answerFindService(params); }},
    };
    const Operation* operation = VELTFindOperation(kOperations, strFunc);
    return VELTAnswer(strFunc, operation != nullptr ? operation->handler(*this, params) : Json::Value(false));
}

Json::Value CVELTTVSMediator::m_answerFindService(const Json::Value& params)
{
    // m_findService reports every failure as the text "false". Here that text becomes a JSON
    // false, and any other text is answered as a string.
    const std::string strFound = m_findService(params);
    if (strFound == "false") {
        return false;
    }
    return strFound;
}

// --- source numbering -------------------------------------------------------

int CVELTTVSMediator::m_getTCValue(int nPLValue, _PL_WINDOW_MAPPING_TABLE_ID eTable)
{
    // Linear search on column 0 that returns column 1; 0 is returned when no row matches.
    for (unsigned i = 0; i < m_stTableSize[eTable]; ++i) {
        if (m_stTable[eTable][i][0] == nPLValue) {
            return m_stTable[eTable][i][1];
        }
    }
    return 0;
}

// The reverse lookup, from column 1 to column 0; it also returns 0 when no row matches.
int CVELTTVSMediator::m_getPLValue(int nTCValue, _PL_WINDOW_MAPPING_TABLE_ID eTable)
{
    for (unsigned i = 0; i < m_stTableSize[eTable]; ++i) {
        if (m_stTable[eTable][i][1] == nTCValue) {
            return m_stTable[eTable][i][0];
        }
    }
    return 0;
}

// The row search comes first, so a value with no row is reported as false rather than as the 0
// that m_getTCValue would give.
bool CVELTTVSMediator::m_isPL2TVConvertable(_PL_WINDOW_Source ePLSource, ESource& eTVSource)
{
    const int nTable = PL_WINDOW_MAPPING_TABLE_SOURCE;
    for (unsigned i = 0; i < m_stTableSize[nTable]; ++i) {
        if (m_stTable[nTable][i][0] == ePLSource) {
            eTVSource = static_cast<ESource>(m_getTCValue(ePLSource, PL_WINDOW_MAPPING_TABLE_SOURCE));
            return true;
        }
    }
    VELT_LOGE("m_isPL2TVConvertable can't convert to  ESource");
    return false;
}

// With the single row in m_stSourceTable, only SOURCE_TYPE_TV converts, and it becomes
// PL_WINDOW_SOURCE_TV. Any other value finds no row, gets 0 and is rejected. On failure ePLSource
// is left untouched.
bool CVELTTVSMediator::m_isTV2PLConvertable(ESource eTVSource, _PL_WINDOW_Source& ePLSource)
{
    const int nPLValue = m_getPLValue(eTVSource, PL_WINDOW_MAPPING_TABLE_SOURCE);
    if (eTVSource != SOURCE_TYPE_TV && (nPLValue == 0 || nPLValue == 1)) {
        VELT_LOGE("m_isTV2PLConvertable can't convert to  PL_WINDOW_SOURCE");
        return false;
    }
    ePLSource = static_cast<_PL_WINDOW_Source>(nPLValue);
    return true;
}

// Relies on the enum order: every platform source below PL_WINDOW_SOURCE_NOT_TVSERVICE counts as
// one served by the TV service.
bool CVELTTVSMediator::m_isTVServiceSource(_PL_WINDOW_Source ePLSource)
{
    return ePLSource < PL_WINDOW_SOURCE_NOT_TVSERVICE;
}

// It logs both values and reports success, so SetSourcenMajor's final result is true once the
// switch itself has succeeded.
bool CVELTTVSMediator::m_updateSourceVconf(int nCurrent, int nPrevious)
{
    VELT_LOGI("m_updateSourceVconf current = %d, previous = %d", nCurrent, nPrevious);
    return true;
}

bool CVELTTVSMediator::m_setTVMWMainSourcevconf(const char* key, int nValue)
{
    VELT_LOGI("m_setTVMWMainSourcevconf key = %s, value = %d", key != nullptr ? key : "", nValue);
    return true;
}

// --- current source ---------------------------------------------------------

bool CVELTTVSMediator::m_getCurrentSource(_PL_WINDOW_Source& ePLSource)
{
    // m_getCurrentTVSource reads the TV-service source and the value is then translated. If either
    // step fails, the call returns false and ePLSource keeps the value the caller set.
    ESource eTVSSource = SOURCE_TYPE_TV;
    if (!m_getCurrentTVSource(eTVSSource)) {
        return false;
    }
    if (!m_isTV2PLConvertable(eTVSSource, ePLSource)) {
        VELT_LOGE("Can't convert from eTVSSource = %d to PL_WINDOW_SOURCE", static_cast<int>(eTVSSource));
        return false;
    }
    return true;
}

int CVELTTVSMediator::m_getCurrentSourceInfo(RESULT_TYPE eType)
{
    // RESULT_TYPE_TVS answers the raw ESource and RESULT_TYPE_PL the platform value. -1 marks
    // every failure and every other type. GetCurrentSource counts as failed when it returns less
    // than 1.
    if (eType == RESULT_TYPE_TVS) {
        if (!m_checkSourceControlproxy()) {
            VELT_LOGE("SourceControlproxy is NULL");
            return -1;
        }
        ESource eSource = SOURCE_TYPE_TV;
        if (m_SourceControl()->GetCurrentSource(eSource) < 1) {
            VELT_LOGE("GetCurrentSourceInfo failed");
            return -1;
        }
        return eSource;
    }
    if (eType == RESULT_TYPE_PL) {
        _PL_WINDOW_Source ePLSource = PL_WINDOW_SOURCE_TV;
        return m_getCurrentSource(ePLSource) ? static_cast<int>(ePLSource) : -1;
    }
    VELT_LOGE("Invalid eType");
    return -1;
}

// --- switching --------------------------------------------------------------

bool CVELTTVSMediator::m_setSource(ESource eSource, std::string appId)
{
    return m_setSourceOnly(eSource, appId);
}

bool CVELTTVSMediator::m_setService(unsigned long long serviceId, std::string appId)
{
    if (!m_checkServiceNavigationproxy()) {
        VELT_LOGE("ServiceNavigationproxy is NULL");
        return false;
    }
    _PL_WINDOW_Source ePLSource = PL_WINDOW_SOURCE_TV;
    // bTvCurrent is false both when the current source is not TV and when the current source could
    // not be read.
    const bool bTvCurrent = m_getCurrentSource(ePLSource) && ePLSource == PL_WINDOW_SOURCE_TV;
    VELTServiceTune tune;
    tune.serviceId = serviceId;
    tune.strAppId = appId;
    tune.szTvCurrent = "Current source is TV";
    tune.szNotTv = "Current source is not TV, ePLSource = %d";
    tune.szSetSourceFail = "SetSource(SOURCE_TYPE_TV,%llu) failed";
    return VELTTuneService(*this, bTvCurrent, static_cast<int>(ePLSource), tune);
}

// Checks run in this order: source number, source-control proxy, current source. Three cases
// follow. If the target equals the current source, it is deactivated again when it is
// PL_WINDOW_SOURCE_NOT_TVSERVICE, and otherwise nothing is done. A target outside the TV service
// is deactivated. A TV-service target is switched with a channel when nMajor is 0 or more, and
// without one when nMajor is negative.
bool CVELTTVSMediator::SetSourcenMajor(_PL_WINDOW_Source eSource, int nMajor)
{
    if (!VELTIsSourceNumber(static_cast<int>(eSource), false)) {
        return false;
    }
    if (!m_checkSourceControlproxy()) {
        VELT_LOGE("SourceControlproxy is NULL");
        return false;
    }
    _PL_WINDOW_Source eCurPLSource = PL_WINDOW_SOURCE_TV;
    if (!m_getCurrentSource(eCurPLSource)) {
        VELT_LOGE("m_getCurrentSource failed");
        return false;
    }
    VELT_LOGI("SetSourcenMajor input eCurPLSource = %d", static_cast<int>(eCurPLSource));
    ISourceControl* pSource = m_SourceControl();

    if (eCurPLSource == eSource) {
        if (eSource == PL_WINDOW_SOURCE_NOT_TVSERVICE) {
            // DeactivateSource counts as failed when it returns less than 1, whereas SetSource
            // below fails only when it returns less than 0.
            if (pSource->DeactivateSource() < 1) {
                VELT_LOGE("DeactivateSource failed ");
                return false;
            }
            VELT_LOGI("DeactivateSource successfully ");
            return true;
        }
        VELT_LOGI("SetSourcenMajor %d is equal to vconf %d", static_cast<int>(eSource), static_cast<int>(eCurPLSource));
        return true;
    }

    if (!m_isTVServiceSource(eSource)) {
        // The ISP source only adds a log line; it is deactivated like any other target outside the
        // TV service.
        if (eSource == PL_WINDOW_SOURCE_ISP) {
            VELT_LOGI("[ISPSource] : SetSource to ISP Source : [%d]", static_cast<int>(eSource));
        }
        VELT_LOGI("ePLSource=[%d].Deactivate TVService", static_cast<int>(eSource));
        if (pSource->DeactivateSource() < 1) {
            VELT_LOGE("DeactivateSource failed ");
            return false;
        }
        return m_updateSourceVconf(eSource, eCurPLSource);
    }

    ESource eTVSSource = SOURCE_TYPE_TV;
    if (!m_isPL2TVConvertable(eSource, eTVSSource)) {
        return false;
    }
    VELT_LOGI("ePLSource=[%d] eTVSSource=[%d], nMajor=[%d]", static_cast<int>(eSource), static_cast<int>(eTVSSource),
              nMajor);
    // Example: nMajor 7 asks GetServiceList for the service ids of records whose major number is
    // 7, then tunes the first of them whose id is valid. No records, or none with a valid id,
    // gives false.
    if (nMajor >= 0) {
        if (!m_checkServiceNavigationproxy()) {
            VELT_LOGE("SourceNavigationproxy is NULL");
            return false;
        }
        TCCriteriaHelper criteria;
        criteria.Fetch(SERVICE_DATA_SERVICE_ID);
        criteria.Where(SERVICE_DATA_MAJOR_NUMBER, nMajor);
        std::vector<TCServiceData> services;
        TCService first;
        if (m_ServiceNavigation()->GetServiceList(criteria, services, first, 0, 0) < 1 || services.empty()) {
            VELT_LOGE("GetServiceList did not find any services for nMajor=%d", nMajor);
            return false;
        }
        TCServiceId targetId = TC_SERVICE_ID_INVALID;
        for (const TCServiceData& service : services) {
            targetId = ServiceIdOf(service);
            if (targetId != TC_SERVICE_ID_INVALID) {
                break;
            }
        }
        if (targetId == TC_SERVICE_ID_INVALID) {
            VELT_LOGE("Could not extract valid service ID=%d", nMajor);
            return false;
        }
        VELT_LOGI("Target service: %llu", targetId);
        // "NoAppId" is the app id passed for every switch made by this method.
        if (pSource->SetSource(eTVSSource, targetId, "NoAppId") < 0) {
            VELT_LOGE("SetSource failed eTVSSource= %d", static_cast<int>(eTVSSource));
            return false;
        }
    } else if (pSource->SetSource(eTVSSource, "NoAppId") < 0) {
        VELT_LOGE("SetSource failed eTVSSource= %d", static_cast<int>(eTVSSource));
        return false;
    }
    return m_updateSourceVconf(eSource, eCurPLSource);
}

// Only the source-control proxy is checked here. The switch goes through SetSourcenMajor with
// major -1, so no channel is chosen.
bool CVELTTVSMediator::SetSourcenSeek(_PL_WINDOW_Source eSource, _PL_WINDOW_SEEK eSeek)
{
    if (m_SourceControl() == nullptr) {
        VELT_LOGE("src_ctrl_proxy is NULL!");
        return false;
    }
    VELT_LOGI("SetSourcenSeek eSource = %d, eSeek = %d", static_cast<int>(eSource), static_cast<int>(eSeek));
    if (!SetSourcenMajor(eSource, -1)) {
        VELT_LOGE("set source fail!");
        return false;
    }
    return true;
}

bool CVELTTVSMediator::SetChannel(int nMajor, int nMinor)
{
    // All three proxies must be present before the service is looked up.
    if (!m_checkTuneProxies("Serviceproxy is NULL", "SourceControlproxy is NULL", "ServiceNavigationproxy is NULL")) {
        return false;
    }
    TCService service;
    TCServiceId serviceId = TC_SERVICE_ID_INVALID;
    // m_findOptimumService picks the service and its id for the major and minor pair; if it fails,
    // the call ends with false.
    if (!m_findOptimumService(nMajor, nMinor, "GetOptimumService fail", service, serviceId)) {
        return false;
    }
    VELT_LOGI("SERVICE_ID=[%llu]", serviceId);

    _PL_WINDOW_Source ePLSource = PL_WINDOW_SOURCE_TV;
    const bool bTvCurrent = m_getCurrentSource(ePLSource) && ePLSource == PL_WINDOW_SOURCE_TV;
    VELTServiceTune tune;
    tune.serviceId = serviceId;
    // service lives on this stack frame, so the pointer is valid only for the VELTTuneService call
    // below.
    tune.pService = &service;
    tune.szTvCurrent = "Current source is TV, ePLSource = %d";
    tune.szNotTv = "Current source is not TV,use setsource API";
    tune.szSetSourceFail = "SetSource fail";
    tune.szSetServiceFail = "SetService fail";
    return VELTTuneService(*this, bTvCurrent, static_cast<int>(ePLSource), tune);
}

// --- service search ---------------------------------------------------------

bool CVELTTVSMediator::m_getCriteria(Json::Value param, std::vector<int>& fetchTags, TCCriteriaHelper& criteria)
{
    // Any std::exception, such as the one jsoncpp throws for asInt on a non-numeric fetch entry,
    // becomes false and so leads to a "false" search answer.
    try {
        // FetchParam is optional, but when given it must be an array. Its tags are kept in request
        // order, duplicates included, so that m_readTag can read them back later.
        if (param.isMember(kFetchParam)) {
            const Json::Value& fetch = param[kFetchParam];
            if (!fetch.isArray()) {
                return false;
            }
            for (Json::ArrayIndex i = 0; i < fetch.size(); ++i) {
                const int nTag = fetch[i].asInt();
                VELT_LOGI("param[FETCHPARAM][i].asInt() = %d", nTag);
                criteria.Fetch(nTag);
                fetchTags.push_back(nTag);
            }
        } else {
            VELT_LOGI("NO strKey[%s] in json.", kFetchParam);
        }
        if (!param.isMember(kWhereParam)) {
            VELT_LOGI("NO strKey[%s] in json.", kWhereParam);
            return true;
        }
        const Json::Value& where = param[kWhereParam];
        for (const std::string& strName : where.getMemberNames()) {
            // Member names are tag numbers in decimal text. A name that is not a number parses as
            // 0, whose code is TYPE_NONE, so it is logged as an unknown type and skipped.
            const int nTag = static_cast<int>(std::strtol(strName.c_str(), nullptr, 10));
            const Json::Value& value = where[strName];
            // A negative name would index before the type table.
            if (!IsKnownTag(nTag)) {
                VELT_LOGE("WhereParam tag %d is out of range", nTag);
                VELT_LOGI("Members one loop");
                continue;
            }
            const int nCode = ServiceDataTypeMap[nTag];
            int nValue = 0;
            std::string strValue;
            if (nCode == TYPE_U64) {
                // Unsigned 64-bit values come as text parsed with base 0, the same text form in
                // which m_readTag writes them. Example: {"2":"12"} has code ServiceDataTypeMap[2]
                // = 5 (unsigned 16-bit) and takes the integer branch; if the value is not read as
                // an int, its text is parsed to 12. A value that is neither an int nor text adds
                // no condition.
                const unsigned long long u64 = std::strtoull(value.asString().c_str(), nullptr, 0);
                criteria.Where(nTag, u64);
            } else if (nCode >= TYPE_UCS2_ARRAY && nCode <= TYPE_UCS2_STRING) {
                criteria.Where(nTag, value.asString());
            } else if (IsIntTyped(nCode)) {
                if (getIntData(value, &nValue)) {
                    criteria.Where(nTag, nValue);
                } else if (getStringData(value, &strValue)) {
                    criteria.Where(nTag, static_cast<int>(std::strtol(strValue.c_str(), nullptr, 10)));
                }
            } else {
                VELT_LOGE(" %d is unknow type", nTag);
            }
            VELT_LOGI("Members one loop");
        }
        VELT_LOGI("Members end");
        return true;
    } catch (const std::exception& e) {
        VELT_LOGE("Exception Handled by %s %s", __func__, e.what());
        return false;
    }
}

// Converts big-endian UCS-2 to UTF-8 with iconv. On an error, such as a full buffer or an odd
// trailing byte, the part already converted stays in out. It never writes a terminator, so its
// caller in m_readTag passes a zeroed buffer.
void CVELTTVSMediator::m_ucs2utf8(char* out, unsigned outSize, char* in, unsigned inSize)
{
    iconv_t cd = iconv_open("UTF-8", "UCS-2BE");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        VELT_LOGE("Iconv open failed");
        return;
    }
    char* pIn = in;
    size_t nInLeft = inSize;
    char* pOut = out;
    size_t nOutLeft = outSize;
    if (iconv(cd, &pIn, &nInLeft, &pOut, &nOutLeft) == static_cast<size_t>(-1)) {
        VELT_LOGE("iconv failed: %d", errno);
    }
    iconv_close(cd);
}

void CVELTTVSMediator::m_readTag(const TCServiceData& data, int nTag, Json::Value& result)
{
    // Fetched tags come from the request; only those in the table can be read.
    const int nCode = IsKnownTag(nTag) ? ServiceDataTypeMap[nTag] : -1;
    VELT_LOGI("ServiceDataTypeMap[%d] = %d", nTag, nCode);
    // Codes outside 1 to 30 cover unknown tags (-1 here) and TYPE_NONE; such a tag adds nothing to
    // the result.
    if (nCode <= TYPE_NONE || nCode > TYPE_ENUM_LAST) {
        VELT_LOGE(" %d is unknow type", nTag);
        return;
    }
    if (!data.Has(nTag)) {
        VELT_LOGE("EServiceDataTag = %d is NULL", nTag);
        return;
    }
    // Keys are the tag number in decimal, the same names that WhereParam uses.
    const std::string strKey = std::to_string(nTag);
    bool bValue = false;
    unsigned char u8 = 0;
    int s32 = 0;
    unsigned u32 = 0;
    unsigned short u16 = 0;
    unsigned long long u64 = 0;
    std::string strBytes;
    bool bRead = false;
    switch (nCode) {
    case TYPE_BOOL:
        if ((bRead = data.Get(nTag, bValue))) {
            result[strKey] = bValue;
        }
        break;
    case TYPE_U8:
        if ((bRead = data.Get(nTag, u8))) {
            result[strKey] = static_cast<int>(u8);
        }
        break;
    case TYPE_U32:
        if ((bRead = data.Get(nTag, u32))) {
            result[strKey] = static_cast<Json::UInt>(u32);
        }
        break;
    case TYPE_U16:
        if ((bRead = data.Get(nTag, u16))) {
            result[strKey] = static_cast<int>(u16);
        }
        break;
    case TYPE_U64:
        if ((bRead = data.Get(nTag, u64))) {
            // 24 bytes hold the 20 digits of the largest unsigned 64-bit value plus the
            // terminator. The value goes out as text, the same form in which WhereParam reads this
            // type.
            char text[24];
            snprintf(text, sizeof(text), "%llu", u64);
            result[strKey] = text;
        }
        break;
    case TYPE_STRING:
        if ((bRead = data.Get(nTag, strBytes))) {
            result[strKey] = strBytes;
        }
        break;
    case TYPE_UCS2_ARRAY:
    case TYPE_UCS2_STRING:
        if ((bRead = data.Get(nTag, strBytes))) {
            // One byte stays free so the text always ends.
            char name[kNameBufferBytes] = {};
            m_ucs2utf8(name, kNameBufferBytes - 1, &strBytes[0], static_cast<unsigned>(strBytes.size()));
            result[strKey] = name;
        }
        break;
    default:  // signed 32-bit and the enumerations
        if ((bRead = data.Get(nTag, s32))) {
            result[strKey] = s32;
        }
        break;
    }
    // A tag that the record has but that Get cannot read in the expected type is logged and left
    // out of the result.
    if (!bRead) {
        VELT_LOGE("EServiceDataTag = %d is NULL", nTag);
    }
}

std::string CVELTTVSMediator::m_findService(Json::Value param)
{
    // Every failure, whether from the proxies, the criteria or the search, returns the text
    // "false", which m_answerFindService turns into a JSON false.
    if (!m_checkServiceproxy() || !m_checkServiceNavigationproxy()) {
        VELT_LOGE("service proxy or service navigation proxy is NULL!");
        return "false";
    }
    std::vector<int> fetchTags;
    TCCriteriaHelper criteria;
    if (!m_getCriteria(param, fetchTags, criteria)) {
        VELT_LOGE("get Criteria fail!");
        return "false";
    }
    TCServiceData data;
    // FindService counts as finding nothing when it returns less than 1.
    if (m_Service()->FindService(criteria, data, 1) < 1) {
        VELT_LOGE("Can't find such service");
        return "false";
    }
    Json::Value result(Json::objectValue);
    // Tags are read in FetchParam order; a repeated tag writes the same key again.
    for (int nTag : fetchTags) {
        m_readTag(data, nTag, result);
    }
    return VELTStyledJson(result);
}
