// Second-generation tune helper: tunes by a channel description whatever way
// the TV receives television, and opens or deep-links Zapline channels.
// CallAPI: any thread; requests are serialised by m_RequestMutex, which guards
// the stored tune and Zapline parameters.
#ifndef VELT_TUNEHELPERV2_TUNE_HELPER_V2_H
#define VELT_TUNEHELPERV2_TUNE_HELPER_V2_H

#include "VELTExport.h"

#include <json/json.h>

#include <map>
#include <mutex>

#include "VELTAction.h"
#include "VELTSingleton.h"
#include "VELTTuneHelperInfo.h"

class VELT_API CVELTTuneHelperV2 : public CVELTSingleton<CVELTTuneHelperV2> {
    friend class CVELTSingleton<CVELTTuneHelperV2>;

public:
    virtual ~CVELTTuneHelperV2();

    Json::Value CallAPI(action& act);

private:
    CVELTTuneHelperV2();

    using TuneOperation = bool (CVELTTuneHelperV2::*)(tuneInfoStruct);

    void m_InitCheckTuneTypeMap();
    Json::Value m_checkTuneParameter(const Json::Value& params);
    Json::Value m_checkZaplineParameter(const Json::Value& params);
    bool m_CheckCountry(const tuneInfoStruct& tuneInfo);
    bool m_CallFuctionByTunetype(const tuneInfoStruct& tuneInfo);

    // Each answers its tuner's outcome.
    bool m_Tune_RF(tuneInfoStruct tuneInfo);
    bool m_Tune_MBR(tuneInfoStruct tuneInfo);
    bool m_Tune_MVPD(tuneInfoStruct tuneInfo);
    bool m_Tune_RVU(tuneInfoStruct tuneInfo);

    std::map<int, TuneOperation> m_stTuneTypeMap;
    tuneInfoStruct m_tuneInfo;
    zaplineParamStruct m_stZaplineParam;
    std::mutex m_RequestMutex;
};

#endif
