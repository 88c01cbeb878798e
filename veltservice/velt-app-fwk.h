// Everything the library offers its host.
#ifndef VELT_APP_FWK_H
#define VELT_APP_FWK_H

#include "VELTAULMediator.h"
#include "VELTAction.h"
#include "VELTCommonUtil.h"
#include "VELTCreateMessage.h"
#include "VELTDeviceMediator.h"
#include "VELTEventForwarder.h"
#include "VELTHttpEngine.h"
#include "VELTHttpRequest.h"
#include "VELTInternalRestMgr.h"
#include "VELTJsonAccessor.h"
#include "VELTLog.h"
#include "VELTRestMediator.h"
#include "VELTSingleton.h"
#include "VELTTVStatus.h"
#include "VELTThreadPool.h"
#include "VELTVconfMediator.h"

#endif
