// Everything the library offers its host.
#ifndef VELT_APP_FWK_H
#define VELT_APP_FWK_H

#include "VELTAULMediator.h"
#include "VELTAction.h"
#include "VELTActionManager.h"
#include "VELTAppRecord.h"
#include "VELTCommonUtil.h"
#include "VELTCreateMessage.h"
#include "VELTDeviceMediator.h"
#include "VELTEnvelope.h"
#include "VELTEventForwarder.h"
#include "VELTHttpEngine.h"
#include "VELTHttpRequest.h"
#include "VELTInterfaceWrapper.h"
#include "VELTInternalRestMgr.h"
#include "VELTJsonAccessor.h"
#include "VELTLaunchBundle.h"
#include "VELTLaunchHelper.h"
#include "VELTLaunchResult.h"
#include "VELTLog.h"
#include "VELTProductInfoMediator.h"
#include "VELTRestMediator.h"
#include "VELTSingleton.h"
#include "VELTSystemConfigKeys.h"
#include "VELTTVStatus.h"
#include "VELTThreadPool.h"
#include "VELTUIManager.h"
#include "VELTUtilMediator.h"
#include "VELTVDUtilMediator.h"
#include "VELTVconfMediator.h"

#endif
