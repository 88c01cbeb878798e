// Everything the library offers its host.
#ifndef VELT_APP_FWK_H
#define VELT_APP_FWK_H

#include "VELTAction.h"
#include "VELTCommonUtil.h"
#include "VELTCreateMessage.h"
#include "VELTDeviceMediator.h"
#include "VELTEventForwarder.h"
#include "VELTJsonAccessor.h"
#include "VELTLog.h"
#include "VELTSingleton.h"
#include "VELTVconfMediator.h"

#endif
