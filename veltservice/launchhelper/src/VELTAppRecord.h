// The installed-application record as JSON: each field under the key of its
// name, the platform id under "app_vireo_id". Any thread; no shared state.
#ifndef VELT_LAUNCHHELPER_APP_RECORD_H
#define VELT_LAUNCHHELPER_APP_RECORD_H

#include <json/json.h>
#include <was.h>

Json::Value VELTAppRecordToJson(const was_app_info_s& info);

#endif
