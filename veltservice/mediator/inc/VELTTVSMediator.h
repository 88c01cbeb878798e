// The library's gateway to the TV-service middleware: current source, source
// and service switches, service search, and the tuning primitives the tune
// mediator uses. Also the two source numberings and their conversion table.
// Any thread; proxies are made once under the holder's mutex, everything else
// is a synchronous call into the middleware.
#ifndef VELT_MEDIATOR_TVS_MEDIATOR_H
#define VELT_MEDIATOR_TVS_MEDIATOR_H

#include "VELTExport.h"

#include <json/json.h>

#include <string>
#include <vector>

#include "VELTAction.h"
#include "VELTSingleton.h"
#include "VELTTVSProxyHolder.h"

// The window layer's source numbering, used by the rest of the library and the apps.
enum _PL_WINDOW_Source : int {
    PL_WINDOW_SOURCE_TV = 0,
    PL_WINDOW_SOURCE_NOT_TVSERVICE = 43,  // first source the TV service does not serve
    PL_WINDOW_SOURCE_ISP = 48
};

enum _PL_WINDOW_SEEK : int { PL_WINDOW_SEEK_NONE = 2 };

enum _PL_WINDOW_MAPPING_TABLE_ID { PL_WINDOW_MAPPING_TABLE_SOURCE = 0, PL_WINDOW_MAPPING_TABLE_MAX };

enum RESULT_TYPE : int { RESULT_TYPE_TVS = 1, RESULT_TYPE_PL = 2 };

// Value kind of each TV-service data tag (0 .. 121); see VELTTVSMediator.cpp.
extern const int ServiceDataTypeMap[SERVICE_DATA_TAG_COUNT];

class VELT_API CVELTTVSMediator : public CVELTSingleton<CVELTTVSMediator>, public CVELTTVSProxyHolder {
    friend class CVELTSingleton<CVELTTVSMediator>;

public:
    virtual ~CVELTTVSMediator();

    Json::Value CallTVSAPI(action& act);

    bool SetSourcenMajor(_PL_WINDOW_Source eSource, int nMajor);
    bool SetSourcenSeek(_PL_WINDOW_Source eSource, _PL_WINDOW_SEEK eSeek);
    bool SetChannel(int nMajor, int nMinor);

    bool m_setSource(ESource eSource, std::string appId);
    bool m_setService(unsigned long long serviceId, std::string appId);
    bool m_getCurrentSource(_PL_WINDOW_Source& ePLSource);
    int m_getCurrentSourceInfo(RESULT_TYPE eType);
    std::string m_findService(Json::Value param);
    bool m_getCriteria(Json::Value param, std::vector<int>& fetchTags, TCCriteriaHelper& criteria);

    bool m_isPL2TVConvertable(_PL_WINDOW_Source ePLSource, ESource& eTVSource);
    bool m_isTV2PLConvertable(ESource eTVSource, _PL_WINDOW_Source& ePLSource);
    int m_getTCValue(int nPLValue, _PL_WINDOW_MAPPING_TABLE_ID eTable);
    int m_getPLValue(int nTCValue, _PL_WINDOW_MAPPING_TABLE_ID eTable);
    bool m_isTVServiceSource(_PL_WINDOW_Source ePLSource);

    bool m_updateSourceVconf(int nCurrent, int nPrevious);
    bool m_setTVMWMainSourcevconf(const char* key, int nValue);
    // UCS-2 big-endian to UTF-8; out stays as it is when the converter cannot open.
    void m_ucs2utf8(char* out, unsigned outSize, char* in, unsigned inSize);

private:
    CVELTTVSMediator();

    bool m_initSourceVconf();
    // Reads one fetched tag into result under its decimal name.
    VELT_LOCAL void m_readTag(const TCServiceData& data, int nTag, Json::Value& result);
    VELT_LOCAL Json::Value m_answerFindService(const Json::Value& params);

    // Row: PL value, then ESource.
    static const int m_stSourceTable[][2];
    static const int (*const m_stTable[PL_WINDOW_MAPPING_TABLE_MAX])[2];
    static const unsigned m_stTableSize[PL_WINDOW_MAPPING_TABLE_MAX];
};

#endif
