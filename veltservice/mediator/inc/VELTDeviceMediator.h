// Answers questions about the set itself from system information.
// Any thread; stateless.
#ifndef VELT_MEDIATOR_DEVICE_MEDIATOR_H
#define VELT_MEDIATOR_DEVICE_MEDIATOR_H

#include "VELTExport.h"

#include <json/json.h>

#include "VELTAction.h"
#include "VELTSingleton.h"

class VELT_API CVELTDeviceMediator : public CVELTSingleton<CVELTDeviceMediator> {
    friend class CVELTSingleton<CVELTDeviceMediator>;

public:
    virtual ~CVELTDeviceMediator();

    Json::Value CallDeviceAPI(action& act);

private:
    CVELTDeviceMediator() = default;
};

#endif
